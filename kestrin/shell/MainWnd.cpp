/*
 * Builds the main game window and ties its panes to the session. OnCreate makes the panes, shows
 * the window, loads the scene assets and then connects; after that the window reacts to menu
 * commands in RunCommand, to timers in OnTimer and to link changes in OnNetEvent. The Refresh,
 * Show and Print methods pass calls on to the pane concerned and do nothing while that pane does
 * not exist. Sizes come from theDisplayState: LayoutChildren places the panes from it, and in
 * displayMode 3 a resize first updates it through FitView. The flags connecting_,
 * countdownAttempt_ and ManualReconnect decide whether a lost or failed link starts the reconnect
 * countdown.
 */
#include "kestrin/shell/MainWnd.h"
#include "kestrin/sound/GameSound.h"

#include "kestrin/social/qt/AboutDlg.h"
#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/social/qt/ScreenSetDlg.h"
#include "kestrin/social/qt/SiteDlg.h"
#include "kestrin/social/qt/UserListDlg.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/social/TellHistory.h"

#include "kestrin/menus/qt/CMyPropertyPage1.h"
#include "kestrin/menus/qt/CMyPropertyPage2.h"
#include "kestrin/menus/qt/CMyPropertyPage3.h"
#include "kestrin/menus/qt/CPropertyFrame.h"
#include "kestrin/menus/qt/ItemExitDlg.h"
#include "kestrin/menus/qt/PopupMenuDlg.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/menus/qt/TradeDlg.h"
#include "kestrin/shell/ChatDlg.h"
#include "kestrin/shell/GameWnd.h"
#include "kestrin/shell/OutputDlg.h"
#include "kestrin/shell/TextInputDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/state/ClientConfig.h"
#include "kestrin/state/ColorTable.h"
#include "kestrin/state/DisplaySettings.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/state/RecordsFolder.h"
#include "kestrin/state/SizingRect.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/scene/Map.h"
#include "kestrin/walk/qt/MapWnd.h"
#include "kestrin/walk/qt/MiniMap.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "platform/fs/PathResolver.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/CjkFonts.h"
#include "platform/ui/qt/TimerSet.h"

#include <QAction>
#include <QCloseEvent>
#include <QCursor>
#include <QFrame>
#include <QListWidget>
#include <QMenuBar>
#include <QMoveEvent>
#include <QResizeEvent>

#include <algorithm>

namespace kestrin {
using namespace ::platform;

// Set by OnCreate rather than by the constructor, and cleared by the destructor.
MainWnd* MainWindowHandle = nullptr;

namespace {
QString T(const char* gbk)
{
    return QtText::FromGbk(gbk);
}
} // namespace

// The panes are not made here but in OnCreate. The timer callback captures this, so the timers
// must be stopped before the window goes away.
MainWnd::MainWnd(UiSession& session, MessageBoxes& boxes, const std::string& folder)
    : session_(session), boxes_(boxes), folder_(folder),
      timers_(std::make_unique<TimerSet>([this](int id) { OnTimer(id); }))
{
    setWindowTitle("Duskvale");
    setObjectName("MainWnd");
}

// The timers and the net event handler both hold this window's address, so both are cut off here.
// The global handle is cleared only if it still names this window, which leaves a later window's
// handle alone.
MainWnd::~MainWnd()
{
    timers_->KillAll();
    if (MainWindowHandle == this)
        MainWindowHandle = nullptr;
    session_.SetNetEventHandler(nullptr);
}

QWidget* MainWnd::GameView() const
{
    return view_;
}

// Gives null for an id without a menu item: RunCommand also handles kAbout and kDeleteRecords,
// which BuildMenu does not add.
QAction* MainWnd::Action(int id) const
{
    auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

void MainWnd::BuildMenu()
{
    // Qt emits triggered when the user picks an item, not on setChecked, so RunCommand can set the
    // check mark without calling itself again. Qt flips a checkable item before the signal; the
    // handler then sets the mark from the real state, which has the last word.
    auto add = [this](QMenu* menu, int id, const char* label, bool checkable) {
        QAction* a = menu->addAction(T(label));
        a->setCheckable(checkable);
        actions_[id] = a;
        connect(a, &QAction::triggered, this, [this, id] { RunCommand(id); });
    };
    QMenu* options = menuBar()->addMenu(T("选项"));
    add(options, kReconnect, "重新链接", false);
    add(options, kMusic, "背景音乐", true);
    add(options, kScreenSize, "窗口大小", false);
    add(options, kAntiIdleItem, "防掉线", true);
    add(options, kExit, "退出", false);
    QMenu* text = menuBar()->addMenu(T("文字版"));
    add(text, kHideImages, "隐藏图像", true);
    add(text, kWhoAll, "用户在线", false);
    add(text, kWhoSchool, "门派在线", false);
    add(text, kWhoGang, "帮派在线", false);
    add(text, kClassify, "消息分类", true);
    add(text, kClearScreen, "清除屏幕", false);
    add(text, kClearAll, "清除全部", false);
    text->addSeparator();
    add(text, kAutoPath, "自动寻路", false);
    QMenu* help = menuBar()->addMenu(T("帮助"));
    add(help, kSite, "官方网站", false);
}

// The order matters: the panes must exist before LayoutChildren and CreateFonts touch them, and
// the net event handler must be in place before Connect can produce an event.
bool MainWnd::OnCreate()
{
    MainWindowHandle = this;
    BuildMenu();
    client_ = new QWidget(this);
    setCentralWidget(client_);
    const DisplayState& d = theDisplayState;
    // Mode 3 gives the client a minimum and an initial size; the other modes fix it, so the user
    // cannot resize the panes.
    if (d.displayMode == 3) {
        // Free resizing: the panes follow the client area.
        client_->setMinimumSize(400, 300);
        client_->resize(d.clientWidth, d.clientHeight);
        // The window holds the menu bar as well as the client, so the bar's height is added to
        // leave the client its full height.
        resize(d.clientWidth, d.clientHeight + menuBar()->sizeHint().height());
    } else {
        client_->setFixedSize(d.clientWidth, d.clientHeight);
    }

    view_ = new GameWnd(client_);
    view_->printLine = [this](const std::string& s) { PrintLine(s); };
    // A view that cannot be created is dropped and the window carries on without it, which is why
    // later uses of view_ test for null.
    if (!view_->OnCreate()) {
        delete view_;
        view_ = nullptr;
    } else {
        view_->setVisible(!d.imagesHidden);
        new MiniMap(view_, session_.Walk());
        // Frames are drawn but not shown while the map window covers the view.
        theFrameHooks.isMapWndOpen = [] { return MapWnd::IsMapWndOpen(); };
        // The command toggles, so starting from false switches the feature on, ticks its menu item
        // and starts its timer in one go.
        antiIdle_ = false;
        RunCommand(kAntiIdleItem);
    }
    side_ = new CPropertyFrame(session_, boxes_, siteAddress, client_);
    FriendsWindow* friends = side_->FriendPage();
    friends->SetHistory(TellHistory(TellHistory::AccountFolder(session_.Account())));
    friends->SetHidePopupHook([this] { ShowPopup(false, false); });
    friends->SetEffectHook([](int32_t slot) { theGameSound.PlayEffect(slot, theGameSound.x, theGameSound.y, theGameSound.z, 0); });
    output_ = new OutputDlg((std::string(folder_) + "/" + ColorTable::kFileName), client_);
    items_ = new ItemExitDlg(session_, client_);
    trade_ = new TradeDlg(session_, this);
    users_ = new UserListDlg(session_, this);
    users_->hide();
    // Made before the link is up, so this first request goes nowhere; the menu's
    // requests later start the list at page 0 again.
    users_->RequestFirstPage();
    chat_ = new ChatDlg(session_, boxes_, client_);
    chat_->linkBusy = [this] { return LinkBusy(); };
    chat_->pathCommand = [this] { RunCommand(kAutoPath); };
    chat_->connect = [this] {
        // Marks the attempt as the countdown's own, so that ConnectFailed starts the countdown
        // again. An attempt from the menu leaves the mark off and is not repeated.
        countdownAttempt_ = true;
        Connect();
    };
    chat_->trayUpdate = [this](const std::string& tip, bool blink) {
        if (trayUpdate)
            trayUpdate(tip, blink);
    };
    popup_ = new PopupMenuDlg(session_, client_);
    chat_->channelCommand = [this] { session_.BuildChannelMenu(); };
    session_.SetNetEventHandler([this](GameConnection::NetEvent e) { OnNetEvent(e); });

    CreateFonts();
    LayoutChildren();
    Action(kClassify)->setChecked(d.messageClassification);
    Action(kMusic)->setChecked(d.backgroundMusic);
    Action(kHideImages)->setChecked(d.imagesHidden);
    // Cleared before connecting, so the enter-world poll cannot take an old value for a finished
    // entry.
    SceneEntered = 0;
    PreLoginRender = 0;

    // Shown before the heavy loading below, so the notice, the boot splash and a first frame can
    // be drawn ahead of it.
    show();
    PrintLine("$HIY【系统】正在进入江湖，请稍候…$COM");
    if (view_)
        view_->LoadBootSplash();
    AppActive = 1;
    PreLoginRender = 1;
    RenderFrame();
    // Fires once: OnTimer kills it and lays out the panes again after the window has been shown.
    timers_->Start(kRedock, 300);
    if (view_)
        view_->LoadHeavyAssets(&session_);
    PrintLine("$HIY【系统】正在连接服务器，请稍候…$COM");
    RenderIfDue(0);
    Connect();
    // Until this is set, a Closed event stops the countdown instead of starting it.
    SessionStarted = 1;
    // Starts the wait that the kEnterWorld timer polls until the scene is entered or the time runs
    // out.
    enterWorld_.Start(FrameClockNow());
    timers_->Start(kEnterWorld, kEnterWorldPollMs);
    return true;
}

void MainWnd::Connect()
{
    // Raised before the call, so LinkBusy already holds during it and a result handled early is
    // not overwritten afterwards. When a thread was started, OnNetEvent lowers the flag.
    connecting_ = true;
    session_.Connect();
    // Connect ends at once without a thread when the client is closing or
    // a player was still logged in.
    if (!session_.HasConnectThread())
        connecting_ = false;
}

// True both while an attempt is running and once the link is up, so ConnectIfIdle cannot start a
// second attempt over either.
bool MainWnd::LinkBusy() const
{
    return connecting_ || session_.IsConnected();
}

void MainWnd::ConnectIfIdle()
{
    if (!LinkBusy())
        Connect();
}

void MainWnd::PrintLine(const std::string& gbk)
{
    if (output_)
        output_->AppendGeneral(gbk);
}

void MainWnd::PrintFightLine(const std::string& gbk)
{
    if (output_)
        output_->AppendFight(gbk);
}

void MainWnd::UpdateTargetButton()
{
    if (chat_)
        chat_->UpdateTargetButton();
}

void MainWnd::SetChannelCaption(const std::string& gbk)
{
    if (chat_)
        chat_->SetChannelCaption(gbk);
}

void MainWnd::SetPopupTitle(const std::string& title)
{
    if (popup_)
        popup_->SetTitle(title);
}

void MainWnd::SetPopupText(const std::string& title, const std::string& body)
{
    if (popup_)
        popup_->SetText(title, body);
}

void MainWnd::AddPopupItem(const std::string& label, const std::string& command, int32_t data)
{
    if (popup_)
        popup_->AddItem(label, command, data);
}

void MainWnd::ClearPopup()
{
    if (popup_)
        popup_->Clear();
}

bool MainWnd::IsPopupVisible() const
{
    return popup_ && popup_->isVisible();
}

// Modes 2 and 3 put the popup in the lower right corner of the view and ignore textMode. The other
// modes put it near the cursor, or at a fixed place in text mode.
void MainWnd::ShowPopup(bool show, bool textMode)
{
    if (!popup_ || !client_)
        return;
    if (!show) {
        popup_->hide();
        popup_->move(-32000, -32000);
        return;
    }
    const DisplayState& d = theDisplayState;
    const bool scaled = d.displayMode == 2 || d.displayMode == 3;
    // Outside the scaled modes a popup already on screen stays where it is. In the scaled modes it
    // goes on, because CalcSize may give a new size.
    if (!scaled && popup_->isVisible())
        return;
    int w = 244, h = 164;
    if (scaled)
        popup_->CalcSize(&w, &h);
    const int W = client_->width(), H = client_->height();
    const QPoint cursor = client_->mapFromGlobal(QCursor::pos());
    // A third of the popup lies left of and above the cursor: with the cursor at (300, 200) and
    // the default 244 by 164, the corner is at (219, 146).
    int x = cursor.x() - w / 3, y = cursor.y() - h / 3;
    if (scaled) {
        // Leaves 8 pixels to the view's edge: a popup 200 wide in a view 500 wide starts at x =
        // 292. A popup larger than the view starts at 0.
        x = std::max(d.viewWidth - w - 8, 0);
        y = std::max(d.viewHeight - h - 8, 0);
    } else if (textMode) {
        x = W - 490;
        y = 20;
    }
    // The right and bottom limits come first and the zero limits last, so a popup larger than the
    // client keeps its top left corner visible.
    if (x + w > W)
        x = W - w;
    if (y + h > H)
        y = H - h;
    x = std::max(x, 0);
    y = std::max(y, 0);
    popup_->hide();
    popup_->setGeometry(x, y, w, h);
    popup_->ApplyStyle();
    popup_->show();
    popup_->raise();
    popup_->MarkShown();
    popup_->update();
}

void MainWnd::RefreshMapPage()
{
    if (side_)
        side_->MapPage()->FillSceneList();
}

void MainWnd::RefreshPersonPage()
{
    if (!side_)
        return;
    side_->PersonPage()->FillPersonPage();
    // The map page is repainted along with the person page, though its scene list is not refilled.
    side_->MapPage()->Repaint();
}

void MainWnd::RefreshSkillPage()
{
    if (side_)
        side_->SkillPage()->FillSkillList();
}

void MainWnd::RefreshItemList()
{
    if (items_)
        items_->FillItems();
    // The trade window's inventory is refilled only while it is showing.
    if (trade_ && trade_->isVisible())
        trade_->FillInventory();
}

void MainWnd::RefreshExitList()
{
    if (items_)
        items_->FillExits();
}

void MainWnd::ShowTradeDlg()
{
    if (!trade_)
        return;
    trade_->show();
    trade_->FillVendorTable();
}

void MainWnd::HideTradeDlg()
{
    if (trade_)
        trade_->hide();
}

FriendsWindow* MainWnd::FriendPage() const
{
    return side_ ? side_->FriendPage() : nullptr;
}

void MainWnd::RefreshFriendPage()
{
    if (FriendsWindow* friends = FriendPage())
        friends->FillFriendList();
}

void MainWnd::ShowUserListDlg()
{
    if (!users_)
        return;
    users_->show();
    users_->raise();
    users_->Refill();
}

bool MainWnd::IsUserListVisible() const
{
    return users_ && users_->isVisible();
}

void MainWnd::OnTrayDoubleClick()
{
    showNormal();
    activateWindow();
    // A nonzero sender id means a tell is waiting; it is opened once the window is back in front.
    if (PendingTellFrom != 0)
        if (FriendsWindow* friends = FriendPage())
            friends->ShowNextTell(PendingTellName, std::to_string(PendingTellFrom));
    if (theDisplayState.backgroundMusic)
        theGameSound.StartMusic();
}

// The runDialog hook, when set, answers in place of the modal exec and its return value is used as
// the dialog's result.
int MainWnd::RunDialog(QDialog& dialog)
{
    return runDialog ? runDialog(dialog) : dialog.exec();
}

// Expects output_, side_ and items_ to exist already; only chat_, view_ and the map window are
// optional here. With images shown, the output lies under the view and side_ to the right of it.
// With images hidden, the output takes the left part at full height above the chat bar and the
// other two share a right-hand column.
void MainWnd::LayoutChildren()
{
    const DisplayState& d = theDisplayState;
    const int W = d.clientWidth, H = d.clientHeight, VW = d.viewWidth, VH = d.viewHeight;
    int bar = 26, side = 120, column = 250;
    // The base sizes belong to a client of 635 by 520 and grow with it: at 1270 by 1040 the bar is
    // 52, the side 240 and the column 500.
    if (d.displayMode >= 2) {
        bar = MulDiv(26, H, 520);
        side = MulDiv(120, W, 635);
        column = MulDiv(250, W, 635);
    }
    if (chat_)
        chat_->setGeometry(0, H - bar, W, bar);
    if (!d.imagesHidden) {
        if (view_) {
            view_->setGeometry(0, 0, VW, VH);
            view_->show();
        }
        output_->setGeometry(0, VH, W - side, H - VH - bar);
        side_->setGeometry(VW, 0, W - VW, VH);
        items_->setGeometry(W - side, VH, side, H - VH - bar);
    } else {
        if (view_)
            view_->hide();
        output_->setGeometry(0, 0, W - column, H - bar);
        side_->setGeometry(W - column, 0, column, VH);
        items_->setGeometry(W - column, VH, column, H - VH - bar);
    }
    side_->show();
    items_->show();
    output_->show();
    output_->raise();
    output_->Layout();
    if (chat_)
        chat_->CreateMe();
    // The map window keeps covering the client area and the panes hidden.
    if (MapWnd* map = MapWnd::Instance())
        map->Place();
}

void MainWnd::CreateFonts()
{
    // The view's fonts follow its logical DPI, while the panel font below is set in pixels, which
    // replaces the point size it was made with.
    const DisplayState& d = theDisplayState;
    if (view_)
        CreateUiFonts(static_cast<int>(view_->logicalDpiY()));
    int height = 12, line = 200;
    // Scaled against a client height of 520 with lower limits: 1040 gives 24 and 400, while 260
    // would give 6 and 100 and is held at 10 and 120.
    if (d.displayMode >= 2) {
        height = std::max(MulDiv(12, d.clientHeight, 520), 10);
        line = std::max(MulDiv(200, d.clientHeight, 520), 120);
    }
    QFont panel = CjkFonts::ForFamily(QStringLiteral("SimSun"), 9);
    panel.setPixelSize(height);
    if (output_) {
        output_->SetFontHeight(line);
        output_->Layout();
    }
    for (QWidget* w : {static_cast<QWidget*>(items_), static_cast<QWidget*>(chat_)}) {
        if (!w)
            continue;
        w->setFont(panel);
        // Direct children are set one by one, so a child that was given its own font changes as
        // well.
        for (QWidget* child : w->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            child->setFont(panel);
    }
    if (popup_)
        popup_->MakeFont(height);
    if (side_)
        side_->LayoutSheet();
}

void MainWnd::WriteDisplaySettings()
{
    ClientConfig::WriteDisplay(folder_ + "/" + ClientConfig::kFileName, DisplaySettings::FromState(theDisplayState));
}

// Takes ids from menu items and from direct calls, as the chat pane's path button makes. The
// display toggles flip the state, save it, and then set the check mark from the new value.
void MainWnd::RunCommand(int id)
{
    DisplayState& d = theDisplayState;
    switch (id) {
    case kReconnect:
        // Raised before the old link is dropped, so the Closed event neither reports a lost
        // connection nor starts the countdown.
        ManualReconnect = 1;
        // Makes this a manual attempt: if it fails, the countdown is not started again.
        countdownAttempt_ = false;
        if (chat_)
            chat_->ResetReconnect();
        if (session_.Player()) {
            session_.CloseSocket();
            session_.Disconnect();
        }
        Connect();
        break;
    case kMusic:
        d.backgroundMusic = !d.backgroundMusic;
        WriteDisplaySettings();
        Action(kMusic)->setChecked(d.backgroundMusic);
        if (d.backgroundMusic)
            theGameSound.StartMusic();
        else
            theGameSound.StopMusic();
        break;
    case kAntiIdleItem:
        antiIdle_ = !antiIdle_;
        if (QAction* a = Action(kAntiIdleItem))
            a->setChecked(antiIdle_);
        // Killed in both directions, so switching on always begins a fresh interval and switching
        // off leaves nothing running.
        timers_->Kill(kAntiIdle);
        if (antiIdle_)
            timers_->Start(kAntiIdle, kAntiIdleMs);
        break;
    case kExit:
        OnClose();
        break;
    case kHideImages:
        d.imagesHidden = !d.imagesHidden;
        WriteDisplaySettings();
        Action(kHideImages)->setChecked(d.imagesHidden);
        // In mode 3 FitView works out the view's size again and lays out the panes; calling it
        // directly matters because Relayout skips a client size it has already handled. In the
        // other modes a new layout is enough.
        if (d.displayMode == 3 && client_) {
            // The view's proportion depends on the layout: fit it again to the same client.
            FitView(client_->width(), client_->height());
            CreateFonts();
        } else {
            LayoutChildren();
        }
        break;
    case kWhoAll:
        session_.SendCommand("who 0 0 0");
        break;
    case kWhoSchool:
        session_.SendCommand("who 0 0 1");
        break;
    case kWhoGang:
        session_.SendCommand("who 0 0 2");
        break;
    case kClassify:
        d.messageClassification = !d.messageClassification;
        WriteDisplaySettings();
        Action(kClassify)->setChecked(d.messageClassification);
        output_->Layout();
        break;
    case kClearScreen:
        output_->ClearScreen();
        break;
    case kClearAll:
        output_->ClearAll();
        break;
    case kDeleteRecords:
        // With no records folder set, nothing is deleted. Otherwise the name is resolved against
        // the program folder.
        if (RecordsFolder[0])
            DeleteTxtFiles(PathResolver::Resolve(RecordsFolder, folder_));
        break;
    case kAutoPath:
        // The path button and its menu item stop a walk or ask for a place.
        if (session_.Walk().Path().AutoPathIsActive()) {
            session_.Walk().Path().AutoPathCancel(true);
            session_.Walk().Notify();
        } else {
            TextInputDlg dlg(this);
            if (dlg.exec() == QDialog::Accepted)
                session_.Walk().WalkTo(dlg.text);
        }
        break;
    case kScreenSize: {
        ScreenSetDlg dlg(theDisplayState, folder_ + "/" + ClientConfig::kFileName,
                         [this](const std::string& text) { return boxes_.Confirm(text, "Duskvale"); }, this);
        // The new size applies at the next start.
        if (RunDialog(dlg) == QDialog::Accepted)
            OnClose();
        break;
    }
    case kSite: {
        SiteDlg dlg(siteAddress, this);
        RunDialog(dlg);
        break;
    }
    case kAbout: {
        AboutDlg dlg(this);
        RunDialog(dlg);
        break;
    }
    default:
        break;
    }
}

// The anti-idle and walk timers keep running. The sound, slice and redock timers kill themselves
// first and so act once per start.
void MainWnd::OnTimer(int id)
{
    switch (id) {
    case kAntiIdle:
        session_.SendCommandLine("downloadobject 0");
        break;
    case WalkBinding::kTimerId:
        session_.Walk().Path().AutoPathOnTimer();
        session_.Walk().Notify();
        break;
    case kSoundStart:
        timers_->Kill(kSoundStart);
        theGameSound.Init();
        if (theDisplayState.backgroundMusic)
            theGameSound.StartMusic();
        break;
    case kSceneSlice:
        timers_->Kill(kSceneSlice);
        // Restarts itself for as long as RenderBackgroundSlice returns true, so the background is
        // drawn in pieces with the event loop running in between. It stops when the view or the
        // current map is gone.
        if (view_ && Map::Current() && Map::Current()->RenderBackgroundSlice())
            timers_->Start(kSceneSlice, 1);
        break;
    case kRedock:
        timers_->Kill(kRedock);
        LayoutChildren();
        break;
    case kEnterWorld:
        // Any result other than Entered or TimedOut leaves the timer running for the next poll.
        switch (enterWorld_.Poll(FrameClockNow(), SceneEntered != 0)) {
        case EnterWorldWait::Result::Entered:
            timers_->Kill(kEnterWorld);
            // The wait can end as Entered without a player being logged in, so the player decides
            // which message is printed.
            if (session_.Player())
                PrintLine("$HIG【系统】已进入，可以开始游戏$COM");
            else
                PrintLine("$HIR【系统】未能进入江湖，请选择“重新链接”。$COM");
            // Sound starts after the wait has ended, whether it succeeded or timed out.
            timers_->Start(kSoundStart, 300);
            break;
        case EnterWorldWait::Result::TimedOut:
            timers_->Kill(kEnterWorld);
            PrintLine("$HIR【系统】进入江湖超时，请选择“重新链接”。$COM");
            timers_->Start(kSoundStart, 300);
            break;
        default:
            break;
        }
        break;
    default:
        break;
    }
}

// Every event handled here ends the attempt by clearing connecting_, which lets ConnectIfIdle work
// again once the session is not connected either.
void MainWnd::OnNetEvent(GameConnection::NetEvent event)
{
    switch (event) {
    case GameConnection::NetEvent::Connected:
        connecting_ = false;
        countdownAttempt_ = false;
        session_.OnConnected();
        break;
    case GameConnection::NetEvent::ConnectFailed: {
        connecting_ = false;
        session_.OnDisconnected();
        session_.PrintText("【系统】找不到服务器。");
        // A failed attempt of the countdown keeps trying.
        if (countdownAttempt_ && !ClientClosing && chat_)
            chat_->StartReconnect();
        // Cleared only after the test above has used it; the countdown sets it again when it makes
        // its next attempt.
        countdownAttempt_ = false;
        break;
    }
    case GameConnection::NetEvent::Closed:
        connecting_ = false;
        // The link is down, whatever the countdown does next.
        session_.ClearConnected();
        session_.ForgetPlayer();
        // A manual reconnect has closed the link on purpose, so it skips both the messages and the
        // countdown.
        if (!ManualReconnect) {
            session_.PrintText("【系统】失去与服务器的连接。");
            session_.PrintText("【系统】耐心等待重连……。");
            if (chat_) {
                if (!ClientClosing && SessionStarted)
                    chat_->StartReconnect();
                else
                    chat_->ResetReconnect();
            }
        }
        break;
    default:
        break;
    }
}

// Reached from the exit command, from an accepted size dialog and from closeEvent; closed_ makes
// repeated calls harmless. ClientClosing is set before Disconnect, so an event from the dropped
// link cannot start the countdown. onClosed comes last, after the window is hidden.
void MainWnd::OnClose()
{
    if (closed_)
        return;
    closed_ = true;
    ClientClosing = 1;
    if (chat_)
        chat_->ResetReconnect();
    timers_->KillAll();
    session_.Disconnect();
    hide();
    if (onClosed)
        onClosed();
}

void MainWnd::closeEvent(QCloseEvent* event)
{
    // Refusing the event keeps Qt from closing the window itself; OnClose hides it and tells the
    // owner through onClosed.
    event->ignore();
    OnClose();
}

void MainWnd::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    // Only mode 3 lays out again on a resize; a minimised window is skipped so that its size does
    // not reach the layout.
    if (theDisplayState.displayMode == 3 && client_ && !isMinimized()) {
        Relayout(client_->width(), client_->height());
        // Read once the step's move has arrived too: a drag by the left or top
        // edge reports its new size before its new place.
        if (!keepingAspect_ && !aspectPending_) {
            // Resizes that arrive before the queued call runs share that one call. keepingAspect_
            // keeps the resize made by KeepAspect from queuing another.
            aspectPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    aspectPending_ = false;
                    KeepAspect();
                },
                Qt::QueuedConnection);
        }
    }
}

void MainWnd::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // The music rests while the window is minimised.
    if (isMinimized()) {
        // musicPaused_ records that minimising stopped the music, so restoring the window does not
        // start music that was off before.
        if (theDisplayState.backgroundMusic && !musicPaused_) {
            theGameSound.StopMusic();
            musicPaused_ = true;
        }
    } else if (musicPaused_) {
        musicPaused_ = false;
        theGameSound.StartMusic();
    }
}

void MainWnd::moveEvent(QMoveEvent* event)
{
    QMainWindow::moveEvent(event);
    // A plain move; one that comes with a resize is the resize's to read.
    const QRect frame = frameGeometry();
    // When the size differs too, the old frame is kept, because KeepAspect needs it to tell which
    // edge was dragged. A null frame stays null until KeepAspect records one.
    if (!lastFrame_.isNull() && frame.size() == lastFrame_.size())
        lastFrame_ = frame;
}

// Compares the frame with the last one recorded, works out which edge or corner was dragged, and
// resizes the window to the rectangle that SizingRect::Adjust returns for it.
void MainWnd::KeepAspect()
{
    if (!isVisible() || isMinimized())
        return;
    if (isMaximized() || isFullScreen()) {
        // Forgets the frame, so the first resize after restoring only records a new one and is not
        // taken for a drag.
        lastFrame_ = QRect();
        return;
    }
    const QRect frame = frameGeometry();
    const QRect last = lastFrame_;
    lastFrame_ = frame;
    if (last.isNull())
        return;
    // Qt shows no drag rectangle: the edges held are read from what moved.
    const bool wider = frame.width() != last.width();
    const bool taller = frame.height() != last.height();
    const bool leftMoved = frame.left() != last.left();
    const bool topMoved = frame.top() != last.top();
    using Edge = SizingRect::Edge;
    Edge edge;
    // If the frame goes from 800 by 600 to 850 by 600 with its left side in place, only the width
    // changed and the edge is Right. Had the left side moved as well, it would be Left.
    if (wider && taller)
        edge = topMoved ? (leftMoved ? Edge::TopLeft : Edge::TopRight) : (leftMoved ? Edge::BottomLeft : Edge::BottomRight);
    else if (wider)
        edge = leftMoved ? Edge::Left : Edge::Right;
    else if (taller)
        edge = topMoved ? Edge::Top : Edge::Bottom;
    else
        return;
    // Right and bottom are computed from the size because QRect::right() and bottom() lie one
    // pixel short of left plus width and top plus height.
    const SizingRect::Rect dragged{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
    // The two differences are what the frame adds around the client: borders, title and menu bar.
    const SizingRect::Rect r =
        SizingRect::Adjust(dragged, frame.width() - client_->width(), frame.height() - client_->height(), edge);
    const QRect want(r.left, r.top, r.right - r.left, r.bottom - r.top);
    if (want == frame)
        return;
    keepingAspect_ = true;
    // QWidget::resize takes the size without the frame, so only the difference is added: a wanted
    // frame 20 wider than the present one makes the window 20 wider.
    resize(width() + want.width() - frame.width(), height() + want.height() - frame.height());
    // QWidget::move places the frame's corner, so the wanted corner is used directly.
    if (want.topLeft() != frame.topLeft())
        move(want.topLeft());
    keepingAspect_ = false;
    // Read back from the window rather than copied from want, so the next comparison starts from
    // the frame Qt reports.
    lastFrame_ = frameGeometry();
}

void MainWnd::Relayout(int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    // The view is fitted only when the client size has changed, but the fonts are set on each
    // call.
    if (width != laidOut_.width() || height != laidOut_.height())
        FitView(width, height);
    CreateFonts();
}

// FitFreeStretchView must run first, since it updates the view size in theDisplayState that the
// later steps and LayoutChildren read. The view gets its geometry here even while images are
// hidden, a case in which LayoutChildren only hides it.
void MainWnd::FitView(int width, int height)
{
    DisplayState& d = theDisplayState;
    laidOut_ = QSize(width, height);
    d.FitFreeStretchView(width, height);
    if (theEngine.screen)
        theEngine.screen->ResizeDisplay();
    if (view_)
        view_->setGeometry(0, 0, d.viewWidth, d.viewHeight);
    LayoutChildren();
}

}  // namespace kestrin
