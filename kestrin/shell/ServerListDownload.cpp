/*
 * Fetches the server list from a site and hands it to ServerList::Replace, blocking the caller in
 * a local event loop until the reply ends. The handlers only gather bytes, set flags and abort;
 * the outcome is judged afterwards, in an order that keeps each failure's own reason.
 */
#include "kestrin/shell/ServerListDownload.h"

#include "kestrin/state/ServerList.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <filesystem>

namespace kestrin {

bool ServerListDownload::Run(const QString& site, const std::string& folder, Limits limits, std::string* why)
{
    auto fail = [&](const std::string& text) {
        if (why)
            *why = text;
        return false;
    };
    std::error_code ec;
    // The error code form does not throw, and a file that is not there is no failure.
    std::filesystem::remove(std::filesystem::path(folder) / ServerList::kTempName, ec);
    QString base = site;
    // Trailing slashes go, so the path appended below does not start with a double slash.
    while (base.endsWith('/'))
        base.chop(1);
    const QUrl url(base + QStringLiteral("/clientlist.txt"));
    if (!url.isValid() || (url.scheme() != "http" && url.scheme() != "https"))
        return fail("bad site " + site.toStdString());

    QNetworkProxyFactory::setUseSystemConfiguration(true);
    QNetworkAccessManager manager;
    manager.setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, QString::fromLatin1(kAgent));
    request.setRawHeader("Pragma", "no-cache");
    request.setRawHeader("Cache-Control", "no-cache");
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setTransferTimeout(limits.timeoutMs);

    QNetworkReply* reply = manager.get(request);
    QByteArray body;
    bool tooBig = false, timedOut = false;
    QEventLoop loop;
    // The transfer timeout starts again whenever bytes arrive, so this timer is what bounds the
    // whole download.
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        body += reply->readAll();
        // Checked as data arrives, so an oversized answer is cut off early instead of being
        // gathered whole.
        if (body.size() > limits.maxBytes) {
            tooBig = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(limits.timeoutMs);
    // If the reply had already finished, its signal would have passed and nothing would quit the
    // loop.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    if (!tooBig && reply->error() == QNetworkReply::NoError)
        body += reply->readAll();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();

    // Tested before the time-out, because this abort also leaves OperationCanceledError on the
    // reply.
    if (tooBig || body.size() > limits.maxBytes)
        return fail("list larger than " + std::to_string(limits.maxBytes) + " bytes");
    if (timedOut || error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        return fail("time-out");
    // With no HTTP answer the attribute is empty and converts to 0, so that case reports "status
    // 0".
    if (status != 200)
        return fail("status " + std::to_string(status));
    if (error != QNetworkReply::NoError)
        return fail(errorText.toStdString());
    if (body.isEmpty())
        return fail("empty answer");
    if (!ServerList::Replace(folder, std::string_view(body.constData(), static_cast<std::size_t>(body.size()))))
        return fail("not a server list");
    return true;
}

}  // namespace kestrin
