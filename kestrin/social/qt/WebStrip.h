#pragma once
// The small web page of the message dialogs: fetched over HTTP and shown as
// rich text. No script on the page ever runs, nothing it names is loaded
// (no image, no style sheet, no local file), a title on it shows as plain
// text, and a page past kPageMax bytes is dropped while it arrives.
#include <QByteArray>
#include <QTextBrowser>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace kestrin {

class WebStrip : public QTextBrowser {
public:
    static constexpr qint64 kPageMax = 256 * 1024;

    explicit WebStrip(QWidget* parent = nullptr);
    ~WebStrip() override;
    // site: "http://host:port" (empty: nothing is fetched); path from "/".
    void Navigate(const std::string& site, const std::string& path);
    // Where the last page came from, and whether it arrived.
    const QString& Address() const { return address_; }
    bool Loaded() const { return loaded_; }
    // The last fetch has ended, shown or not.
    bool Finished() const { return reply_ == nullptr; }

protected:
    QVariant loadResource(int type, const QUrl& name) override;
    bool viewportEvent(QEvent* event) override;

private:
    void Take(QNetworkReply* reply);
    void End(QNetworkReply* reply);

    QNetworkAccessManager* network_ = nullptr;
    QNetworkReply* reply_ = nullptr;
    QByteArray body_;
    QString address_;
    bool loaded_ = false;
};

}  // namespace kestrin
