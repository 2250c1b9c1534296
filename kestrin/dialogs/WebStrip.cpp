/*
 * Fetches one page into a text browser that does not follow links. Navigate empties the view,
 * checks the address and starts the request; the reply's handler shows the page and sets loaded_
 * only on success.
 */
#include "kestrin/dialogs/WebStrip.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace {
constexpr int kFetchLimitMs = 10000;
constexpr qint64 kPageMax = 256 * 1024;
}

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
    // Having this as the context disconnects the handler if the strip is destroyed first.
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        reply->deleteLater();
        if (reply->error() != QNetworkReply::NoError)
            return;
        // A page over 256 KiB is shown cut.
        const QByteArray body = reply->read(kPageMax);
        setHtml(QString::fromUtf8(body));
        loaded_ = true;
    });
}
