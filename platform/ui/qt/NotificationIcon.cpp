/*
 * Keeps the icon, tip and shown flag itself and passes changes on to a Qt tray icon, which exists
 * only if a tray was available at construction. Without one, the calls just update the kept state.
 */
#include "platform/ui/qt/NotificationIcon.h"

#include <QSystemTrayIcon>

namespace platform {

NotificationIcon::NotificationIcon(QObject* parent) : QObject(parent)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = new QSystemTrayIcon(this);
    QObject::connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // Looked up at each double click, so the callback may be set after construction.
        if (reason == QSystemTrayIcon::DoubleClick && DoubleClicked)
            DoubleClicked();
    });
}

NotificationIcon::~NotificationIcon() = default;

void NotificationIcon::Show(const QIcon& icon, const QString& tip)
{
    icon_ = icon;
    tip_ = tip;
    shown_ = true;
    if (!tray_)
        return;
    // The picture is set before the icon is shown, as Qt warns about showing a tray icon without
    // one.
    tray_->setToolTip(tip);
    tray_->setIcon(icon);
    tray_->show();
}

void NotificationIcon::Hide()
{
    shown_ = false;
    if (tray_)
        tray_->hide();
}

void NotificationIcon::SetIcon(const QIcon& icon)
{
    icon_ = icon;
    if (tray_)
        tray_->setIcon(icon);
}

void NotificationIcon::ShowMessage(const QString& title, const QString& text, int milliseconds)
{
    if (tray_ && shown_)
        tray_->showMessage(title, text, QSystemTrayIcon::NoIcon, milliseconds);
}

}  // namespace platform
