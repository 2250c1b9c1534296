/*
 * Fetches one page at a time over HTTP and shows it as rich text. Navigate drops the fetch under
 * way and starts the next; the reply's signals then feed Take, which gathers the body, while End
 * closes a fetch however it finishes. reply_ marks the current fetch, so a slot compares its own
 * reply with it before touching body_. The text is set only after the whole body has come without
 * an error.
 */
#include "kestrin/social/qt/WebStrip.h"

#include "platform/text/qt/QtText.h"

#include <QHelpEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QToolTip>
#include <QUrl>

namespace kestrin {
using namespace ::platform;

namespace {
constexpr int kFetchLimitMs = 10000;

// The game's pages are often GBK; anything else is read as UTF-8.
QString Decode(const QByteArray& body, const QByteArray& contentType)
{
    // Lower-cased because header and page spell it freely: "charset=GB2312" and "charset=gbk" both
    // match the prefix.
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

WebStrip::~WebStrip()
{
    // End cuts the signals before it aborts, so no slot runs on a half-destroyed strip.
    if (reply_)
        End(reply_);
}

QVariant WebStrip::loadResource(int, const QUrl&)
{
    // An empty answer, not a null one: on a null answer the document would
    // read the name as a local file itself.
    return QVariant(QByteArray());
}

bool WebStrip::viewportEvent(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QTextBrowser::viewportEvent(event);
    // A title on the page would be read as markup, and markup can name a
    // local picture.
    auto* help = static_cast<QHelpEvent*>(event);
    const QString tip = cursorForPosition(help->pos()).charFormat().toolTip();
    if (tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(help->globalPos(), QtText::PlainTip(tip), viewport());
    return true;
}

void WebStrip::Navigate(const std::string& site, const std::string& path)
{
    loaded_ = false;
    if (reply_)
        End(reply_);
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
    // Qt holds no more than this of the body between two reads.
    reply->setReadBufferSize(kPageMax);
    reply_ = reply;
    body_.clear();
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        // A reply without a length passes here and is bounded by the count in Take.
        if (reply == reply_ && length.isValid() && length.toLongLong() > kPageMax)
            End(reply);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] { Take(reply); });
    connect(reply, &QNetworkReply::finished, this, [this, reply] {
        if (reply != reply_)
            return;
        // The last bytes may pass the limit, and Take then ends the reply itself; hence the second
        // check.
        Take(reply);
        if (reply != reply_)
            return;
        const bool ok = reply->error() == QNetworkReply::NoError;
        const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        // Moved out first, since End clears body_.
        const QByteArray body = std::move(body_);
        End(reply);
        if (!ok)
            return;
        setHtml(Decode(body, contentType));
        loaded_ = true;
    });
}

void WebStrip::Take(QNetworkReply* reply)
{
    if (reply != reply_)
        return;
    // Counted before reading: exactly kPageMax bytes are kept, one more drops the page.
    if (body_.size() + reply->bytesAvailable() > kPageMax) {
        End(reply);
        return;
    }
    body_ += reply->readAll();
}

void WebStrip::End(QNetworkReply* reply)
{
    if (reply == reply_) {
        reply_ = nullptr;
        body_.clear();
    }
    // abort() emits finished at once, which would run the slot again from in here.
    reply->disconnect(this);
    if (reply->isRunning())
        reply->abort();
    // Not a plain delete, since End also runs inside the reply's own signals.
    reply->deleteLater();
}

}  // namespace kestrin
