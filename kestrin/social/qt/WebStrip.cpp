#include "kestrin/social/qt/WebStrip.h"

#include "platform/text/qt/QtText.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
constexpr int kFetchLimitMs = 10000;
constexpr qint64 kPageMax = 256 * 1024;

// The game's pages are often GBK; anything else is read as UTF-8.
QString Decode(const QByteArray& body, const QByteArray& contentType)
{
    const QByteArray head = (contentType + body.left(1024)).toLower();
    if (head.contains("charset=gb") || head.contains("charset=\"gb"))
        return QtText::FromGbk(std::string_view(body.constData(), static_cast<std::size_t>(body.size())));
    return QString::fromUtf8(body);
}

} // namespace

WebStrip::WebStrip(QWidget* parent) : QTextBrowser(parent)
{
    setOpenLinks(false);
    setOpenExternalLinks(false);
}

void WebStrip::Navigate(const std::string& site, const std::string& path)
{
    loaded_ = false;
    clear();
    if (site.empty())
        return;
    address_ = QString::fromStdString(site + path);
    const QUrl url(address_);
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
        return;
    if (!network_)
        network_ = new QNetworkAccessManager(this);
    QNetworkRequest request(url);
    request.setTransferTimeout(kFetchLimitMs);
    QNetworkReply* reply = network_->get(request);
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        const QByteArray body = reply->read(kPageMax);
        setHtml(Decode(body, reply->header(QNetworkRequest::ContentTypeHeader).toByteArray()));
        loaded_ = true;
    });
}
