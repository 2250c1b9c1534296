#pragma once
// The command bar along the bottom of the main window: the command line and
// the channel, target and path buttons; its half-second timer keeps the tray
// tip and runs the reconnect countdown.
#include "kestrin/state/ReconnectCountdown.h"

#include <QWidget>

#include <functional>
#include <string>

namespace platform { class MessageBoxes; }
class QLineEdit;
class QPushButton;
class QTimer;

namespace kestrin {
using namespace ::platform;

class GameSession;

class ChatDlg : public QWidget {
public:
    static constexpr std::size_t kRefuseOver = 512;
    static constexpr std::size_t kCutAt = 499;
    static constexpr int kTickMs = 500;

    ChatDlg(GameSession& session, MessageBoxes& boxes, QWidget* parent = nullptr);

    void OnOK();
    void CreateMe();
    void UpdateTargetButton();
    void SetChannelCaption(const std::string& gbk);
    void StartReconnect() { countdown_.Start(); }
    void ResetReconnect() { countdown_.Reset(); }
    const ReconnectCountdown& Countdown() const { return countdown_; }
    // Timer 1; tests stop the timer and call it in place of waiting.
    void OnTick();
    void StopTickTimer();

    // Wired by the main window.
    std::function<bool()> linkBusy;          // connected or connecting
    std::function<void()> connect;           // a new connection
    std::function<void(const std::string& gbkTip, bool blinkIcon)> trayUpdate;
    std::function<void()> pathCommand;
    std::function<void()> channelCommand;

    QLineEdit* Edit() const { return edit_; }
    QPushButton* TargetButton() const { return target_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    GameSession& session_;
    MessageBoxes& boxes_;
    QLineEdit* edit_;
    QPushButton* channel_;
    QPushButton* target_;
    QPushButton* path_;
    QTimer* timer_;
    ReconnectCountdown countdown_;
    int blink_ = 0;
    // What the tray was given last.
    bool traySent_ = false, trayLit_ = false;
    std::string trayTip_;
};

}  // namespace kestrin
