// ConsoleDlg's start-up and shutdown: the controls and their layout, the
// first showing that reads the settings, starts the engine and the steps
// that lead to the connection, and the release of all of it in order.
#include "pellor/console/ConsoleDlg.h"
#include "pellor/automation/alarm/Alarm.h"
#include "pellor/console/ActionMenuWindow.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/console/ObjectListView.h"
#include "pellor/console/QuickButton.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/net/ProtocolKey.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"
#include "platform/ui/qt/NotificationIcon.h"
#include "platform/ui/qt/QtMessageBoxes.h"
#include "platform/ui/qt/TimerSet.h"
#include "platform/ui/qt/UiBridge.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QTimer>

#include <chrono>
#include <cstdlib>

namespace pellor {
using namespace ::platform;

namespace {

// PlaceControls lays the controls out for this size and OnInitDialog resizes the window to it, so
// both must use the same pair.
constexpr int kWindowWidth = 801;
constexpr int kWindowHeight = 601;
constexpr int kDialogPointSize = 9;
constexpr int kStatsPeriodMs = 2900;

// A steady clock does not jump when the system time is changed, so differences between two
// readings stay valid. The value itself has no calendar meaning; that is what the wall clock is
// for.
int64_t SteadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QIcon MakeIcon(const QColor& colour)
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before the circle is drawn. The
    // 28-pixel circle starts at 2, which leaves room for its black outline inside the 32 pixels.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawEllipse(2, 2, 28, 28);
    return QIcon(pixmap);
}

} // namespace

// Only widgets and defaults are made here. The engine and the socket wait for OnInitDialog, so the
// clocks, the engine factory and the message boxes can still be replaced before the first showing.
ConsoleDlg::ConsoleDlg(QWidget* parent)
    : QDialog(parent), ExitList(RegexPatternMatcher::Shared()), SideList(RegexPatternMatcher::Shared()),
      Timers_(std::make_unique<TimerSet>([this](int id) { OnTimer(id); }, this)),
      Bridge(std::make_unique<UiBridge>(this)), OwnBoxes(std::make_unique<QtMessageBoxes>(this))
{
    Boxes = OwnBoxes.get();
    AppIcon = MakeIcon(QColor(200, 40, 40));
    disconnectedIcon_ = MakeIcon(Qt::gray);
    // CounterNow and WallNow call these without a check, so both must hold a function from here
    // on.
    Clocks_.counter = SteadyNanos;
    Clocks_.wall = [] { return std::time(nullptr); };
    MasterSkills.reserve(17);
    Variables.reserve(17);
    Colors.reserve(17);
    Links.reserve(17);
    setWindowTitle(QtText::FromGbk(kAppTitle));
#ifdef PELLOR_FILE_VERSION
    // The macro has to expand to a comma-separated list of at most four integers. Without the
    // macro FileVersion stays empty.
    FileVersion = std::array<int, 4>{PELLOR_FILE_VERSION};
#endif
    // The menu bar comes first because PlaceControls, called at the end of BuildControls, asks it
    // for its height.
    BuildMenuBar();
    BuildControls();
    BindCommandEntry();
}

ConsoleDlg::~ConsoleDlg()
{
    if (!Destroyed)
        DestroyWindow();
}

void ConsoleDlg::SetClocks(Clocks clocks)
{
    // An empty function leaves the present clock in place, so one clock can be replaced alone.
    if (clocks.counter)
        Clocks_.counter = std::move(clocks.counter);
    if (clocks.wall)
        Clocks_.wall = std::move(clocks.wall);
}

void ConsoleDlg::SetEngineFactory(EngineFactory factory)
{
    // OnInitDialog reads the factory once; setting it after the first showing has no effect.
    EngineFactory_ = std::move(factory);
}

void ConsoleDlg::SetMessageBoxes(MessageBoxes* boxes)
{
    // The window does not own the boxes given here, so they must outlive its use of them. Null
    // goes back to its own boxes.
    Boxes = boxes ? boxes : OwnBoxes.get();
}

int64_t ConsoleDlg::CounterNow() const
{
    return Clocks_.counter();
}

std::time_t ConsoleDlg::WallNow() const
{
    return Clocks_.wall();
}

// ---- controls and layout ----

void ConsoleDlg::BuildControls()
{
    Output = new ConsoleOutput(this);
    ChannelButton = new QPushButton(QtText::FromGbk("频道"), this);
    TargetButton = new QPushButton(QtText::FromGbk("目标"), this);
    CommandEdit = new QLineEdit(this);
    ExitListView = new QListWidget(this);
    SideListView = new QListWidget(this);
    // Server text lines up its columns by bytes: a Chinese character is two
    // Latin letters wide, as in the dialog's 宋体.
    setFont(CjkFonts::ForFamily(QStringLiteral("宋体"), kDialogPointSize));
    const QFont columns = CjkFonts::Monospace(kDialogPointSize);
    Output->setFont(columns);
    Output->document()->setDefaultFont(columns);
    ExitListView->setFont(columns);
    SideListView->setFont(columns);
    ExitList.AttachControl(new ObjectListView(ExitListView));
    SideList.AttachControl(new ObjectListView(SideListView));
    tabGroup_ = new QButtonGroup(this);
    const char* tabs[] = {"场景", "携带", "状态", "技能"};
    for (int i = 0; i < 4; ++i) {
        tabRadios_[i] = new QRadioButton(QtText::FromGbk(tabs[i]), this);
        // The button's id is its place in the row, and OnTabRadio takes that id as SideTab: 0 is
        // the scene, 3 the skills.
        tabGroup_->addButton(tabRadios_[i], i);
    }
    tabRadios_[0]->setChecked(true);
    // This signal comes from clicks, not from setChecked, so code that switches the tab itself has
    // to call OnTabRadio too.
    QObject::connect(tabGroup_, &QButtonGroup::idClicked, this, [this](int) { OnTabRadio(); });
    const char* labels[] = {"经验:", "时间:", "效率:"};
    for (int i = 0; i < 3; ++i)
        StatLabels[i] = new QLabel(QtText::FromGbk(labels[i]), this);
    ExperienceEdit = new QLineEdit(this);
    TimeEdit = new QLineEdit(this);
    RateEdit = new QLineEdit(this);
    for (QLineEdit* edit : {ExperienceEdit, TimeEdit, RateEdit})
        edit->setReadOnly(true);
    DestinationCombo = new QComboBox(this);
    for (const char* place : {"北京", "扬州", "少林", "白驼", "星宿", "大理", "泉州", "武陵", "汉中", "总舵",
                              "地狱", "回城"})
        DestinationCombo->addItem(QtText::FromGbk(place));
    // A combo box selects the first item added to it; this clears that choice so that no
    // destination is preset.
    DestinationCombo->setCurrentIndex(-1);
    GoButton = new QPushButton("GO", this);
    // Enter belongs to the command line, never to a button.
    for (QPushButton* button : {ChannelButton, TargetButton, GoButton}) {
        // Push buttons in a dialog are auto-default unless told otherwise, and would then react to
        // Enter.
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    CommandEdit->setFocus();
    PlaceControls();
}

void ConsoleDlg::PlaceControls()
{
    const int top = MenuBar->sizeHint().height();
    const int w = kWindowWidth;
    const int h = kWindowHeight;
    const int right = 565;
    const int bottomRow = h - 27;
    MenuBar->setGeometry(0, 0, w, top);
    Output->setGeometry(0, top, 560, bottomRow - top - 3);
    TargetButton->setGeometry(0, bottomRow, 70, 24);
    ChannelButton->setGeometry(74, bottomRow, 50, 24);
    CommandEdit->setGeometry(128, bottomRow, 432, 24);
    QLineEdit* edits[] = {ExperienceEdit, TimeEdit, RateEdit};
    for (int r = 0; r < 3; ++r) {
        StatLabels[r]->setGeometry(right, top + 3 + 20 * r, 32, 18);
        edits[r]->setGeometry(right + 30, top + 3 + 20 * r, 52, 18);
    }
    for (int i = 0; i < 4; ++i)
        tabRadios_[i]->setGeometry(right + 58 * i, top + 64, 56, 20);
    DestinationCombo->setGeometry(right, top + 88, 100, 22);
    GoButton->setGeometry(right + 105, top + 88, 40, 22);
    const int listTop = top + 114;
    // The side list gets two thirds of this height and the exit list the rest, less a gap of 3.
    // With a menu bar 22 high, listTop is 136 and listHeight 462: the side list is 308 high, the
    // exit list starts at 447 and is 151 high, ending at 598, 3 above the window's bottom.
    const int listHeight = h - 3 - listTop;
    SideListView->setGeometry(right, listTop, w - right - 3, listHeight * 2 / 3);
    ExitListView->setGeometry(right, listTop + listHeight * 2 / 3 + 3, w - right - 3, listHeight / 3 - 3);
    // The controls stand for this size; a later size moves them by the difference.
    ClientRect = QRect(0, 0, w, h);
    // This lies above the bounds in OnSize, so a size the user can drag to is not ignored there.
    setMinimumSize(350, 430);
}

void ConsoleDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize(width(), height());
}

void ConsoleDlg::OnSize(int width, int height)
{
    // ClientRect is left alone here, so the next usable size is still measured from the layout
    // last applied.
    if (width < 220 || height < 350)
        return;
    const QRect now(0, 0, width, height);
    if (ClientRect.isNull()) {
        ClientRect = now;
        return;
    }
    // Growing from 801x601 to 901x651 gives dx 100 and dy 50: the output becomes 100 wider and 50
    // higher, while the right column moves 100 to the right.
    const int dx = width - ClientRect.width();
    const int dy = height - ClientRect.height();
    ClientRect = now;
    if (dx == 0 && dy == 0)
        return;
    auto move = [](QWidget* widget, int mx, int my, int gx, int gy) {
        // The quick buttons are null until OnInitDialog creates them, and a resize can come
        // earlier.
        if (!widget)
            return;
        const QRect r = widget->geometry();
        widget->setGeometry(r.x() + mx, r.y() + my, r.width() + gx, r.height() + gy);
    };
    MenuBar->setGeometry(0, 0, width, MenuBar->height());
    move(Output, 0, 0, dx, dy);
    // A changed height or line wrap moves the text, so the view is put back on the newest lines.
    Output->verticalScrollBar()->setValue(Output->verticalScrollBar()->maximum());
    // The side list takes the whole change in height; the exit list below it only moves and keeps
    // its size.
    move(SideListView, dx, 0, 0, dy);
    move(ExitListView, dx, dy, 0, 0);
    move(CommandEdit, 0, dy, dx, 0);
    move(TargetButton, 0, dy, 0, 0);
    move(ChannelButton, 0, dy, 0, 0);
    for (QWidget* widget : tabRadios_)
        move(widget, dx, 0, 0, 0);
    for (QWidget* widget : StatLabels)
        move(widget, dx, 0, 0, 0);
    for (QWidget* widget : {static_cast<QWidget*>(ExperienceEdit), static_cast<QWidget*>(TimeEdit),
                            static_cast<QWidget*>(RateEdit), static_cast<QWidget*>(DestinationCombo),
                            static_cast<QWidget*>(GoButton)})
        move(widget, dx, 0, 0, 0);
    for (QPushButton* button : QuickButtons)
        move(button, dx, 0, 0, 0);
    update();
}

void ConsoleDlg::keyPressEvent(QKeyEvent* event)
{
    // Esc never closes the console.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would answer Esc with reject, which leads to done and so to DestroyWindow.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConsoleDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Show events come again whenever the window returns from the tray; only the first one
    // initialises.
    if (!Initialised)
        OnInitDialog();
}

void ConsoleDlg::done(int result)
{
    // Accepting or rejecting the dialog ends here, so the engine and the connection are released
    // even though the object itself lives on.
    DestroyWindow();
    QDialog::done(result);
}

void ConsoleDlg::OnTabRadio()
{
    SideTab = tabGroup_->checkedId();
    // Only the scene tab is frozen, and only in silent mode. The engine is null before the first
    // showing. The state is set before the refresh, so the list is refilled under the new tab's
    // rule.
    SideList.SetFrozen(Engine && Engine->SilentEnabled && SideTab == 0);
    RefreshSideList();
}

// ---- initialisation ----

bool ConsoleDlg::OnInitDialog()
{
    if (Initialised)
        return true;
    // Set before the work begins, so a show event raised during it cannot start a second
    // initialisation.
    Initialised = true;
    setWindowIcon(AppIcon);
    CounterFrequency = ServerSocket::kCounterFrequency;
    CounterNow();
    Output->LinkPressed = [this](int64_t position) { OnLinkClick(position); };
    // Nanoseconds become milliseconds for the seed: a counter of 5,000,000,000 gives 5000.
    std::srand(static_cast<unsigned>(CounterNow() / 1000000));
    ProgramPath.Split(TextCodec::Utf8ToGbk(ProgramFolder::Join("pellor")));
    ReadCustomMenu();

    Engine = EngineFactory_ ? EngineFactory_(*this) : std::make_unique<ConsoleAutomation>();
    Engine->SetCaption = [this](const std::string& title) { SetCaptionGbk(title); };
    // The profile may be null; each setting below is then skipped and its default stays.
    if (Profile) {
        Engine->DebugEcho = Profile->DebugOn;
        // The same switch makes DestroyWindow write the variables back to the same path.
        if (Profile->SaveVariablesOn)
            LoadVariablesFile(VariablesFilePath());
    }
    // Deferred to the event loop because the window is still being shown here, and because the
    // tray icon is only created further down. Without a tray the window is minimised instead of
    // hidden, so the user can still reach it.
    if (Profile && Profile->MinimizeOn)
        QTimer::singleShot(0, this, [this] {
            if (TrayIcon && TrayIcon->HasTray())
                hide();
            else
                showMinimized();
        });

    // The socket reads the time through CounterNow, so a clock given to SetClocks drives it as
    // well.
    Socket = std::make_unique<ServerSocket>(this, this, ProtocolKey::FromProgramFolder().Standard(),
                                            [this] { return CounterNow(); });
    if (Profile && !Profile->ProxyHost.empty())
        Socket->SetProxy(Profile->ProxyHost, Profile->ProxyPort, Profile->ProxyUser, Profile->ProxyPassword);
    AddTrayIcon();
    ActionMenuWindow::Attach(*this);
    // The size is set before the quick buttons exist: their positions below are meant for this
    // size, and OnSize would shift existing buttons by the difference.
    resize(kWindowWidth, kWindowHeight);

    const int top = MenuBar->sizeHint().height();
    for (int i = 0; i < kQuickButtonCount; ++i) {
        auto* button = new QuickButton(this);
        // The object name carries the control id, counted up from kQuickButtonFirstId.
        button->setObjectName(QString::number(kQuickButtonFirstId + i));
        button->setAutoDefault(false);
        // Four buttons to a row: for i = 6 the column is 2 and the row 1, so x is 716 and y is top
        // + 23.
        button->setGeometry(650 + 33 * (i % 4), top + 3 + 20 * (i / 4), 30, 18);
        // A child added to a window already visible stays hidden until it is shown explicitly.
        button->show();
        QuickButtons[i] = button;
    }
    ReadColors();
    ResetOutputColors();
    if (Profile && Profile->RecordOn)
        OnMenuRecord();
    // After the session log opened, so a failure to meet the other copies is logged.
    OpenCopiesEndpoint();
    if (Profile && !Profile->RoomFilePath.empty())
        Print("【系统】读取路径文件...\n");
    Engine->UpdateTitle();
    // Only the first start step is armed here; it runs from the event loop, after this show event
    // has returned.
    Timers_->Start(kTimerRoomFile, kStartStepMs);
    Timers_->Start(kTimerStats, kStatsPeriodMs);
    return true;
}

void ConsoleDlg::SetCaptionGbk(const std::string& title)
{
    setWindowTitle(QtText::FromGbk(title));
}

void ConsoleDlg::AddTrayIcon()
{
    // Later calls reuse the icon and only renew its picture and tip.
    if (!TrayIcon) {
        TrayIcon = new NotificationIcon(this);
        TrayIcon->DoubleClicked = [this] {
            // This brings the window back from both the hidden and the minimised state.
            showNormal();
            raise();
            activateWindow();
        };
    }
    const std::string tip = TextCodec::Cut("ID:" + (Profile ? Profile->Id : std::string()), 60);
    // The grey picture is used while there is no socket or it is closed.
    TrayIcon->Show(!Socket || Socket->Closed ? disconnectedIcon_ : AppIcon, QtText::FromGbk(tip));
}

// ---- shutdown ----

bool ConsoleDlg::DestroyWindow()
{
    if (Destroyed)
        return true;
    // Both done and the destructor lead here; the flag is set first so that a second or nested
    // call returns at once.
    Destroyed = true;
    // Threads waiting on the window are let go before anything is released.
    Bridge->BeginShutdown();
    // Every timer, the pre-commands' too: this object outlives its window
    // and a late timer would reach the released engine.
    Timers_->KillAll();
    if (Engine)
        Engine->ReleaseHotKeys();
    if (TrayIcon)
        TrayIcon->Hide();
    MenuHooks = nullptr;
    ActionPopup.reset();
    // Before the log closes, so a failed save is kept there too.
    if (Profile && Profile->SaveVariablesOn)
        SaveVariablesFile(VariablesFilePath());
    if (SessionLog) {
        std::fclose(SessionLog);
        // Cleared so that the closed file is neither written to nor closed again.
        SessionLog = nullptr;
    }
    // The engine's threads are joined before the socket goes: a worker may
    // be sending on it right now.
    if (Engine)
        Engine->FreeRoomFile();
    Engine.reset();
    // Watching ends before the socket is released, so no notifier is left on its descriptor.
    UnwatchSocket();
    CloseCopiesEndpoint();
    Socket.reset();
    AlarmTimer.reset();
    // The alarm's host keeps a reference to this window, so it is released here, after the alarm
    // that uses it.
    AlarmGlue.reset();
    return true;
}

}  // namespace pellor
