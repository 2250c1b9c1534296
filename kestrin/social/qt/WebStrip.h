#pragma once
// The small web page of the message dialogs: fetched over HTTP and shown as
// rich text. No script on the page ever runs.
#include <QTextBrowser>
#include <string>

class QNetworkAccessManager;

class WebStrip : public QTextBrowser {
public:
    explicit WebStrip(QWidget* parent = nullptr);
    // site: "http://host:port" (empty: nothing is fetched); path from "/".
    void Navigate(const std::string& site, const std::string& path);
    // Where the last page came from, and whether it arrived.
    const QString& Address() const { return address_; }
    bool Loaded() const { return loaded_; }

private:
    QNetworkAccessManager* network_ = nullptr;
    QString address_;
    bool loaded_ = false;
};
