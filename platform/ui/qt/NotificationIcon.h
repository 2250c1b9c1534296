#pragma once
// The notification-area icon. Where the desktop has no tray the icon keeps
// its state all the same, so the program's choices stay the same and can be
// checked.
#include <QIcon>
#include <QObject>
#include <QString>

#include <functional>

class QSystemTrayIcon;

namespace platform {

class NotificationIcon : public QObject {
public:
    explicit NotificationIcon(QObject* parent = nullptr);
    ~NotificationIcon() override;

    // Adds the icon (again, after the tray restarted) with this picture and tip.
    void Show(const QIcon& icon, const QString& tip);
    void Hide();
    void SetIcon(const QIcon& icon);
    // A balloon beside the icon; nothing where there is no tray.
    void ShowMessage(const QString& title, const QString& text, int milliseconds);

    const QIcon& Icon() const { return icon_; }
    const QString& ToolTip() const { return tip_; }
    bool IsShown() const { return shown_; }
    bool HasTray() const { return tray_ != nullptr; }

    std::function<void()> DoubleClicked;

private:
    QSystemTrayIcon* tray_ = nullptr;
    QIcon icon_;
    QString tip_;
    bool shown_ = false;
};

}  // namespace platform
