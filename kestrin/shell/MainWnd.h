#pragma once
// The client's one top-level window: game view, side frame, output panel,
// items panel and command bar, the menu, the window timers, the enter-world
// wait and the answers to the connection's events.
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/state/EnterWorldWait.h"
#include "kestrin/walk/qt/WalkWindow.h"

#include <QMainWindow>
#include <QRect>
#include <QSize>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace platform { class MessageBoxes; }
class QDialog;
class QAction;
class QFrame;
class QListWidget;
class QMenu;
namespace platform { class TimerSet; }

namespace kestrin {
using namespace ::platform;

class ChatDlg;
class GameWnd;
class OutputDlg;
class CPropertyFrame;
class FriendsWindow;
class UserListDlg;
class ItemExitDlg;
class PopupMenuDlg;
class TradeDlg;
class UiSession;

class MainWnd : public QMainWindow, public WalkWindow {
public:
    enum TimerId { kAntiIdle = 55, kSoundStart = 1002, kRedock = 1003, kSceneSlice = 1004, kEnterWorld = 1005 };
    static constexpr int kAntiIdleMs = 120000;
    static constexpr int kEnterWorldPollMs = 100;

    // Menu commands by id.
    enum Command {
        kReconnect = 32775, kMusic = 32789, kScreenSize = 32787, kAntiIdleItem = 32790, kExit = 32777,
        kHideImages = 32791, kWhoAll = 32780, kWhoSchool = 32781, kWhoGang = 32782, kClassify = 32792,
        kClearScreen = 32785, kClearAll = 32793, kAutoPath = 32794, kSite = 32786, kAbout = 32788,
        kDeleteRecords = 32779,
    };

    MainWnd(UiSession& session, MessageBoxes& boxes, const std::string& folder);
    ~MainWnd() override;

    // Builds the panes, shows the window, loads and starts connecting.
    bool OnCreate();
    void OnClose();

    // Forwarders for the session's hooks.
    void PrintLine(const std::string& gbk) override;
    void PrintFightLine(const std::string& gbk);
    void UpdateTargetButton();
    void SetChannelCaption(const std::string& gbk);
    // The pop-up panel over the game view.
    void SetPopupTitle(const std::string& title);
    void SetPopupText(const std::string& title, const std::string& body);
    void AddPopupItem(const std::string& label, const std::string& command, int32_t data);
    void ClearPopup();
    void ShowPopup(bool show, bool textMode);
    bool IsPopupVisible() const;
    PopupMenuDlg* Popup() const { return popup_; }
    // The side pages, the items and exits panel and the trade dialog.
    void RefreshMapPage();
    void RefreshPersonPage();
    void RefreshSkillPage();
    void RefreshItemList();
    void RefreshExitList();
    void ShowTradeDlg();
    void HideTradeDlg();
    CPropertyFrame* SideFrame() const { return side_; }
    // The friend page and the users online.
    FriendsWindow* FriendPage() const;
    void RefreshFriendPage();
    void ShowUserListDlg();
    bool IsUserListVisible() const;
    UserListDlg* Users() const { return users_; }
    // The tray icon double-clicked: back to the front, the pending message shown.
    void OnTrayDoubleClick();
    ItemExitDlg* Items() const { return items_; }
    TradeDlg* Trade() const { return trade_; }

    void LayoutChildren();
    // Free resizing: the view and the panes fitted to a new client size.
    void Relayout(int width, int height);
    void CreateFonts();
    void OnNetEvent(GameConnection::NetEvent event);
    void OnTimer(int id);
    void RunCommand(int id);
    // Connects unless a connection is up or being made.
    void ConnectIfIdle();
    bool LinkBusy() const;

    OutputDlg* Output() const { return output_; }
    ChatDlg* Chat() const { return chat_; }
    GameWnd* View() const { return view_; }
    QAction* Action(int id) const;
    TimerSet& Timers() const override { return *timers_; }
    // The client area and the game view, for the map views.
    QWidget* ClientArea() const override { return centralWidget(); }
    QWidget* GameView() const override;
    // Blinks and tips the tray icon, when there is one.
    std::function<void(const std::string& gbkTip, bool blink)> trayUpdate;
    // After the window closed: the program ends.
    std::function<void()> onClosed;
    // True while the map is loading a room (frames slow down then).
    std::function<bool()> mapBusy;
    // The official site ("http://host:port"), set before OnCreate.
    std::string siteAddress;
    // Runs the modal dialogs of the menu; exec() unless set (tests answer them here).
    std::function<int(QDialog&)> runDialog;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void BuildMenu();
    void WriteDisplaySettings();
    void Connect();
    int RunDialog(QDialog& dialog);
    // Free resizing: the view and the panes fitted to this client size.
    void FitView(int width, int height);
    // Free resizing: bends a resize step by the user to the client's proportion.
    void KeepAspect();

    UiSession& session_;
    MessageBoxes& boxes_;
    std::string folder_;
    QWidget* client_ = nullptr;
    GameWnd* view_ = nullptr;
    CPropertyFrame* side_ = nullptr;
    OutputDlg* output_ = nullptr;
    ItemExitDlg* items_ = nullptr;
    TradeDlg* trade_ = nullptr;
    UserListDlg* users_ = nullptr;
    ChatDlg* chat_ = nullptr;
    PopupMenuDlg* popup_ = nullptr;
    std::unique_ptr<TimerSet> timers_;
    std::map<int, QAction*> actions_;
    bool antiIdle_ = false;
    bool connecting_ = false;
    bool countdownAttempt_ = false;
    bool closed_ = false;
    bool musicPaused_ = false; // stopped by a minimise, to start again on a restore
    EnterWorldWait enterWorld_;
    QSize laidOut_;
    // The window's frame rectangle after the last resize step (null until the
    // first one, and while maximised); which edges moved is read against it.
    QRect lastFrame_;
    bool keepingAspect_ = false;
    bool aspectPending_ = false;
};

// The main window while it exists; the session asks for it at every call.
extern MainWnd* MainWindowHandle;

}  // namespace kestrin
