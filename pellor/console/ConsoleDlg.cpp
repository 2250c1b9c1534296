#include "pellor/console/ConsoleDlg.h"
#include "pellor/automation/alarm/Alarm.h"
#include "pellor/automation/help/HelpText.h"

#include "pellor/console/ActionMenuWindow.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/ui/MessageBoxes.h"
#include "pellor/console/ObjectListView.h"
#include "pellor/console/QuickButton.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/net/ProtocolKey.h"
#include "platform/ui/qt/CjkFonts.h"
#include "platform/ui/qt/NotificationIcon.h"
#include "platform/ui/qt/QtMessageBoxes.h"
#include "platform/text/qt/QtText.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "pellor/core/model/TextFormat.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/qt/TimerSet.h"
#include "platform/ui/qt/UiBridge.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QShortcut>
#include <QSocketNotifier>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kWindowWidth = 801;
constexpr int kWindowHeight = 601;
constexpr int kDialogPointSize = 9;
constexpr int kStatsPeriodMs = 2900;
constexpr int kAntiIdlePeriodMs = 60000;
constexpr int kStartStepMs = 10;
constexpr int kConnectDelayMs = 500;
constexpr int kIdleSeconds = 60;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

const char* const kAppTitle = "Duskvale客户端";
const char* const kLogFailed = "打开记录文件失败";

int64_t SteadyNanos()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

QColor ToQColor(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

QIcon MakeIcon(const QColor& colour)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(Qt::black);
    painter.drawEllipse(2, 2, 28, 28);
    return QIcon(pixmap);
}

std::string FormatLocalTime(const char* format, std::time_t when)
{
    std::tm local{};
    localtime_r(&when, &local);
    char text[128] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

bool IsUpperName(const std::string& name)
{
    for (char c : name)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

std::string TrimRight(std::string text, const char* blanks)
{
    const auto end = text.find_last_not_of(blanks);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

// The parts of a command list, split at every ASCII separator.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = TextCodec::FindAscii(text, separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

ConsoleDlg::ConsoleDlg(QWidget* parent)
    : QDialog(parent), ExitList(RegexPatternMatcher::Shared()), SideList(RegexPatternMatcher::Shared()),
      Timers_(std::make_unique<TimerSet>([this](int id) { OnTimer(id); }, this)),
      Bridge(std::make_unique<UiBridge>(this)), OwnBoxes(std::make_unique<QtMessageBoxes>(this))
{
    Boxes = OwnBoxes.get();
    AppIcon = MakeIcon(QColor(200, 40, 40));
    disconnectedIcon_ = MakeIcon(Qt::gray);
    Clocks_.counter = SteadyNanos;
    Clocks_.wall = [] { return std::time(nullptr); };
    MasterSkills.reserve(17);
    Variables.reserve(17);
    Colors.reserve(17);
    Links.reserve(17);
    setWindowTitle(QtText::FromGbk(kAppTitle));
#ifdef PELLOR_FILE_VERSION
    FileVersion = std::array<int, 4>{PELLOR_FILE_VERSION};
#endif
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
    if (clocks.counter)
        Clocks_.counter = std::move(clocks.counter);
    if (clocks.wall)
        Clocks_.wall = std::move(clocks.wall);
}

void ConsoleDlg::SetEngineFactory(EngineFactory factory)
{
    EngineFactory_ = std::move(factory);
}

void ConsoleDlg::SetMessageBoxes(MessageBoxes* boxes)
{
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

void ConsoleDlg::BuildMenuBar()
{
    MenuBar = new QMenuBar(this);
    auto bind = [this](QAction* action, int id, bool checkable) {
        action->setCheckable(checkable);
        QObject::connect(action, &QAction::triggered, this, [this, id] { OnMenuCommand(id); });
        MenuItems[id] = action;
    };
    auto add = [&bind](QMenu* menu, int id, const char* label, bool checkable = false) {
        bind(menu->addAction(QtText::FromGbk(label)), id, checkable);
    };
    // The two items on the bar itself show their state in the caption only.
    auto top = [this, &bind](int id, const char* label) { bind(MenuBar->addAction(QtText::FromGbk(label)), id, false); };
    QMenu* game = MenuBar->addMenu(QtText::FromGbk("游戏"));
    add(game, kMenuReconnect, "重新连接");
    add(game, kMenuExit, "退出");
    QMenu* tools = MenuBar->addMenu(QtText::FromGbk("系统工具"));
    add(tools, kMenuClearScreen, "清屏");
    add(tools, kMenuRecord, "记录", true);
    add(tools, kMenuOnlinePlayers, "在线玩家");
    add(tools, kMenuSchoolOnline, "门派在线");
    add(tools, kMenuGangOnline, "帮派在线");
    QMenu* help = MenuBar->addMenu(QtText::FromGbk("帮助"));
    add(help, kMenuCommandHelp, "命令帮助");
    add(help, kMenuAbout, "关于");
    add(help, kMenuEncryptLoginFile, "登录文件加密");
    top(kMenuLeaderMode, "队长模式");
    QMenu* script = MenuBar->addMenu(QtText::FromGbk("脚本"));
    add(script, kMenuOpenScript, "打开脚本");
    add(script, kMenuEditScript, "编辑脚本");
    add(script, kMenuReloadScript, "重载脚本");
    add(script, kMenuTakeNameId, "获取名字ID");
    QMenu* modes = MenuBar->addMenu(QtText::FromGbk("功能"));
    add(modes, kMenuTriggers, "触发", true);
    add(modes, kMenuLoop, "循环", true);
    add(modes, kMenuExpStats, "计算", true);
    add(modes, kMenuAntiIdle, "防掉", true);
    add(modes, kMenuAutoClear, "清屏", true);
    modes->addSeparator();
    add(modes, kMenuAntiStall, "防卡", true);
    add(modes, kMenuSilent, "静默", true);
    top(kMenuHotKeys, "热键");
    // F1 anywhere in the window: the help contents. A script's hot key on F1
    // takes the key first.
    auto* helpKey = new QShortcut(QKeySequence(Qt::Key_F1), this);
    helpKey->setContext(Qt::WindowShortcut);
    QObject::connect(helpKey, &QShortcut::activated, this, [this] { OnHelpInfo(); });
}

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
        tabGroup_->addButton(tabRadios_[i], i);
    }
    tabRadios_[0]->setChecked(true);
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
    DestinationCombo->setCurrentIndex(-1);
    GoButton = new QPushButton("GO", this);
    // Enter belongs to the command line, never to a button.
    for (QPushButton* button : {ChannelButton, TargetButton, GoButton}) {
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
    const int listHeight = h - 3 - listTop;
    SideListView->setGeometry(right, listTop, w - right - 3, listHeight * 2 / 3);
    ExitListView->setGeometry(right, listTop + listHeight * 2 / 3 + 3, w - right - 3, listHeight / 3 - 3);
    // The controls stand for this size; a later size moves them by the difference.
    ClientRect = QRect(0, 0, w, h);
    setMinimumSize(350, 430);
}

void ConsoleDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    OnSize(width(), height());
}

void ConsoleDlg::OnSize(int width, int height)
{
    if (width < 220 || height < 350)
        return;
    const QRect now(0, 0, width, height);
    if (ClientRect.isNull()) {
        ClientRect = now;
        return;
    }
    const int dx = width - ClientRect.width();
    const int dy = height - ClientRect.height();
    ClientRect = now;
    if (dx == 0 && dy == 0)
        return;
    auto move = [](QWidget* widget, int mx, int my, int gx, int gy) {
        if (!widget)
            return;
        const QRect r = widget->geometry();
        widget->setGeometry(r.x() + mx, r.y() + my, r.width() + gx, r.height() + gy);
    };
    MenuBar->setGeometry(0, 0, width, MenuBar->height());
    move(Output, 0, 0, dx, dy);
    Output->verticalScrollBar()->setValue(Output->verticalScrollBar()->maximum());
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
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConsoleDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!Initialised)
        OnInitDialog();
}

void ConsoleDlg::done(int result)
{
    DestroyWindow();
    QDialog::done(result);
}

// ---- initialisation ----

bool ConsoleDlg::OnInitDialog()
{
    if (Initialised)
        return true;
    Initialised = true;
    setWindowIcon(AppIcon);
    CounterFrequency = ServerSocket::kCounterFrequency;
    CounterNow();
    Output->LinkPressed = [this](int64_t position) { OnLinkClick(position); };
    std::srand(static_cast<unsigned>(CounterNow() / 1000000));
    ProgramPath.Split(TextCodec::Utf8ToGbk(ProgramFolder::Join("pellor")));
    ReadCustomMenu();

    Engine = EngineFactory_ ? EngineFactory_(*this) : std::make_unique<ConsoleAutomation>();
    Engine->SetCaption = [this](const std::string& title) { SetCaptionGbk(title); };
    if (Profile) {
        Engine->DebugEcho = Profile->DebugOn;
        if (Profile->SaveVariablesOn)
            LoadVariablesFile(VariablesFilePath());
    }
    if (Profile && Profile->MinimizeOn)
        QTimer::singleShot(0, this, [this] {
            if (TrayIcon && TrayIcon->HasTray())
                hide();
            else
                showMinimized();
        });

    Socket = std::make_unique<ServerSocket>(this, this, ProtocolKey::FromProgramFolder().Standard(),
                                            [this] { return CounterNow(); });
    if (Profile && !Profile->ProxyHost.empty())
        Socket->SetProxy(Profile->ProxyHost, Profile->ProxyPort, Profile->ProxyUser, Profile->ProxyPassword);
    AddTrayIcon();
    ActionMenuWindow::Attach(*this);
    resize(kWindowWidth, kWindowHeight);

    const int top = MenuBar->sizeHint().height();
    for (int i = 0; i < kQuickButtonCount; ++i) {
        auto* button = new QuickButton(this);
        button->setObjectName(QString::number(kQuickButtonFirstId + i));
        button->setAutoDefault(false);
        button->setGeometry(650 + 33 * (i % 4), top + 3 + 20 * (i / 4), 30, 18);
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
    Timers_->Start(kTimerRoomFile, kStartStepMs);
    Timers_->Start(kTimerStats, kStatsPeriodMs);
    return true;
}

void ConsoleDlg::ReadCustomMenu()
{
    CustomMenu = new QMenu(this);
    CustomMenuCommands.clear();
    const std::string path = TextCodec::GbkToUtf8(ProgramPath.Folder() + "menu.txt");
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
        const std::string text = TrimRight(line, "\t\r\n ");
        const std::size_t colon = TextCodec::FindAscii(text, ':');
        const std::string command = colon == std::string::npos ? text : text.substr(0, colon);
        const std::string label = colon == std::string::npos ? text : text.substr(colon + 1);
        const int id = kCustomMenuFirstId + static_cast<int>(CustomMenuCommands.size());
        QAction* action = CustomMenu->addAction(QtText::FromGbk(label));
        QObject::connect(action, &QAction::triggered, this, [this, id] { OnMenuCommand(id); });
        CustomMenuCommands.push_back(command);
    }
    std::fclose(file);
}

void ConsoleDlg::ReadColors()
{
    const std::string path = TextCodec::GbkToUtf8(ProgramPath.Folder() + "color.txt");
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        Colors["COM"] = kBlack;
        Colors["GND"] = kWhite;
        return;
    }
    char name[4] = {};
    int r = 0, g = 0, b = 0;
    while (std::fscanf(file, "%3s%d%d%d", name, &r, &g, &b) == 4)
        Colors[name] = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
    std::fclose(file);
}

uint32_t ConsoleDlg::ColorOf(const std::string& name)
{
    return Colors.try_emplace(name, 0).first->second;
}

void ConsoleDlg::ResetOutputColors()
{
    CurrentColor = ColorOf("COM");
    QPalette palette = Output->palette();
    palette.setColor(QPalette::Base, ToQColor(ColorOf("GND")));
    palette.setColor(QPalette::Text, ToQColor(CurrentColor));
    Output->setPalette(palette);
}

void ConsoleDlg::SetCaptionGbk(const std::string& title)
{
    setWindowTitle(QtText::FromGbk(title));
}

void ConsoleDlg::CheckMenuItem(int id, bool checked)
{
    auto it = MenuItems.find(id);
    if (it != MenuItems.end())
        it->second->setChecked(checked);
}

bool ConsoleDlg::IsMenuItemChecked(int id) const
{
    const QAction* action = MenuAction(id);
    return action && action->isChecked();
}

QAction* ConsoleDlg::MenuAction(int id) const
{
    auto it = MenuItems.find(id);
    return it == MenuItems.end() ? nullptr : it->second;
}

void ConsoleDlg::OnMenuCommand(int id)
{
    switch (id) {
    case kMenuReconnect:
        OnMenuReconnect();
        break;
    case kMenuExit:
        accept();
        break;
    case kMenuClearScreen:
        OnMenuClearScreen();
        break;
    case kMenuRecord:
        OnMenuRecord();
        break;
    case kMenuOnlinePlayers:
        OnMenuOnlinePlayers();
        break;
    case kMenuSchoolOnline:
        OnMenuSchoolOnline();
        break;
    case kMenuGangOnline:
        OnMenuGangOnline();
        break;
    case kMenuEncryptLoginFile:
        OnMenuEncryptLoginFile();
        break;
    case kMenuAbout:
        OnMenuAbout();
        break;
    default:
        if (OnCommandMenu(id))
            break;
        if (id >= kCustomMenuFirstId && std::size_t(id - kCustomMenuFirstId) < CustomMenuCommands.size()) {
            RunCustomMenuItem(id);
            break;
        }
        // A checkable item only changes when its handler says so.
        if (auto it = MenuItems.find(id); it != MenuItems.end() && it->second->isCheckable())
            it->second->setChecked(!it->second->isChecked());
        break;
    }
}

void ConsoleDlg::OnTabRadio()
{
    SideTab = tabGroup_->checkedId();
    SideList.SetFrozen(Engine && Engine->SilentEnabled && SideTab == 0);
    RefreshSideList();
}

int ConsoleDlg::SendCommand(const std::string& text)
{
    if (!Socket)
        return -1;
    return Socket->SendLine(FormatText("%lld %s", static_cast<long long>(Player.Id), text.c_str()));
}

void ConsoleDlg::OnMenuOnlinePlayers()
{
    RunOnlineUsers(0);
}

void ConsoleDlg::OnMenuSchoolOnline()
{
    RunOnlineUsers(1);
}

void ConsoleDlg::OnMenuGangOnline()
{
    RunOnlineUsers(2);
}

void ConsoleDlg::RunOnlineUsers(int32_t kind)
{
    // Modal over the console, which keeps receiving: the page records reach
    // the list through OnlineDlg while it is open.
    OnlineUsersDlg dialog(this);
    OnlineDlg = &dialog;
    dialog.SetKind(kind, [this](const std::string& text) { SendCommand(text); });
    SendCommand(FormatText("who 0 0 %d", kind));
    dialog.exec();
    OnlineDlg = nullptr;
}

void ConsoleDlg::OnMenuAbout()
{
    if (!FileVersion)
        return;
    const std::array<int, 4>& v = *FileVersion;
    Boxes->Show(FormatText("简化客户端V%d.%d%d%d", v[0], v[1], v[2], v[3]), kAppTitle);
}

bool ConsoleDlg::OnHelpInfo()
{
    ShowHelp("");
    return true;
}

void ConsoleDlg::ShowHelp(const std::string& word)
{
    for (const std::string& text : HelpText::For(word))
        Print(text);
}

void ConsoleDlg::OnMenuEncryptLoginFile()
{
    const bool saved = Profile && Profile->SavePassword() != 0;
    Boxes->Show(saved ? "加密成功" : "加密失败", kAppTitle);
}

// ---- timers ----

void ConsoleDlg::OnTimer(int id)
{
    switch (id) {
    case kTimerRoomFile:
        Timers_->Kill(kTimerRoomFile);
        if (Profile && !Profile->RoomFilePath.empty()) {
            SetCaptionGbk("正在读取路径...");
            const bool loaded = Engine->LoadRoomFile(ProgramPath.Folder() + Profile->RoomFilePath);
            Print(loaded ? "【系统】路径文件读取成功。\n" : "【系统】路径文件读取失败。\n");
            // Other copies find this window by its caption's leading text.
            Engine->UpdateTitle();
        }
        if (Profile && !Profile->ScriptPath.empty())
            Print("【系统】读取脚本" + Profile->ScriptPath + "。\n");
        Timers_->Start(kTimerScript, kStartStepMs);
        break;
    case kTimerScript: {
        Timers_->Kill(kTimerScript);
        if (Profile && !Profile->ScriptPath.empty()) {
            Output->update();
            SetCaptionGbk("正在读取脚本...");
            Variables["_脚本"] = Profile->ScriptPath;
            ScriptPath = Profile->ScriptPath;
            LoadCurrentScript();
            Engine->CurrentSet = ConsoleAutomation::kNoSet;
            Engine->PreviousSet = ConsoleAutomation::kNoSet;
        }
        ApplyStartSwitches();
        Engine->UpdateTitle();
        Timers_->Start(kTimerReconnect, kConnectDelayMs);
        break;
    }
    case kTimerReconnect:
        Timers_->Kill(kTimerReconnect);
        ConnectAndLogin();
        break;
    case kTimerPreCommands:
        Timers_->Kill(kTimerPreCommands);
        for (const std::string& entry : Engine->TakePreCommands()) {
            const std::size_t colon = TextCodec::FindAscii(entry, ':');
            if (colon == std::string::npos) {
                ExecuteCommand(entry, 0);
            } else {
                const std::string name = ExpandVariables(entry.substr(0, colon));
                Variables[name] = ExpandVariables(entry.substr(colon + 1));
            }
        }
        break;
    case kTimerStats:
        RunTimerStats();
        break;
    case kTimerAntiIdle:
        ExecuteCommand("/tune ad", 0);
        RequestSkillDetails();
        break;
    case Alarm::kTimerId:
        if (AlarmTimer)
            AlarmTimer->OnTimer();
        break;
    default:
        break;
    }
}

void ConsoleDlg::ApplyStartSwitches()
{
    if (!Profile)
        return;
    auto refreshed = [this] { Engine->UpdateTitle(); };
    if (Profile->TriggersOn) {
        Engine->ToggleTriggers();
        CheckMenuItem(kMenuTriggers, Engine->TriggersEnabled);
        refreshed();
    }
    if (Profile->LoopOn) {
        Engine->ToggleLoop();
        CheckMenuItem(kMenuLoop, Engine->LoopEnabled);
        refreshed();
    }
    if (Profile->ExpStatsOn) {
        Engine->ExpStatsEnabled = true;
        ExperienceGained = 0;
        ExperienceText = "0";
        ExperienceEdit->setText("0");
        StatsStart = WallNow();
        CheckMenuItem(kMenuExpStats, true);
        refreshed();
    }
    if (Profile->AntiIdleOn) {
        Engine->AntiIdleEnabled = true;
        CheckMenuItem(kMenuAntiIdle, true);
        Timers_->Kill(kTimerAntiIdle);
        Timers_->Start(kTimerAntiIdle, kAntiIdlePeriodMs);
        refreshed();
    }
    if (Profile->AutoClearOn) {
        Engine->AutoClear = true;
        CheckMenuItem(kMenuAutoClear, true);
        refreshed();
    }
    if (Profile->AntiStallOn) {
        CheckMenuItem(kMenuAntiStall, true);
        Socket->StallCheckOn = true;
        Socket->SendStamp = CounterNow();
        refreshed();
    }
    if (Profile->SilentOn) {
        Engine->SilentEnabled = true;
        CheckMenuItem(kMenuSilent, true);
        if (SideTab == 0)
            SideList.SetFrozen(true);
        refreshed();
    }
}

void ConsoleDlg::RunTimerStats()
{
    const std::time_t now = WallNow();
    const int64_t counter = CounterNow();
    if (Engine->ExpStatsEnabled) {
        CommandText = QtText::ToGbk(CommandEdit->text());
        StatsSeconds = static_cast<int32_t>(now - StatsStart);
        char rate[64] = "0.00";
        if (StatsSeconds > 0)
            std::snprintf(rate, sizeof rate, "%.2f", double(ExperienceGained) / double(StatsSeconds));
        RateText = rate;
        ExperienceEdit->setText(QtText::FromGbk(ExperienceText));
        RateEdit->setText(QtText::FromGbk(RateText));
        if (!Engine->AlarmShowing())
            TimeEdit->setText(QString::number(StatsSeconds));
    }
    if (Socket && Socket->StallCheckOn && !Socket->Closed && Engine->TriggersEnabled &&
        (counter - Socket->SendStamp) / CounterFrequency > kIdleSeconds) {
        Socket->SendStamp = counter;
        Print("检测到角色长时间没有动作。\n");
    }
    Variables["_时间"] = FormatLocalTime("%H%M%S", now);
    std::tm local{};
    localtime_r(&now, &local);
    Variables["_星期"] = std::to_string(local.tm_wday == 0 ? 7 : local.tm_wday);
}

// ---- connection ----

int ConsoleDlg::ConnectAndLogin()
{
    if (!Socket || !Profile)
        return 0;
    const int result = Socket->ConnectTo(Profile->Server, Profile->Port);
    if (!result)
        return 0;
    if (Socket->SendLogin(Profile->Id, Profile->Password) == -1) {
        const int error = Socket->LastError();
        Boxes->Show(ServerSocket::ErrorText(error), kAppTitle);
        // Without a login the server would never answer: drop the line and
        // let the reconnect try again.
        Socket->OnClose(error);
        return error;
    }
    Player.Clear();
    Player.Spells.clear();
    Player.Skills.clear();
    MasterSkills.clear();
    Scene.Clear();
    Users.clear();
    RefreshSideList();
    return result;
}

void ConsoleDlg::OnMenuReconnect()
{
    Timers_->Kill(kTimerReconnect);
    ConnectAndLogin();
}

void ConsoleDlg::PrintStatus(const std::string& text)
{
    Print(text);
}

void ConsoleDlg::ShowDisconnected()
{
    if (TrayIcon)
        TrayIcon->SetIcon(disconnectedIcon_);
}

void ConsoleDlg::StartReconnectTimer(int delayMs)
{
    Timers_->Start(kTimerReconnect, delayMs);
}

void ConsoleDlg::KillReconnectTimer()
{
    Timers_->Kill(kTimerReconnect);
}

void ConsoleDlg::WatchSocket(int fd)
{
    UnwatchSocket();
    Notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    QObject::connect(Notifier, &QSocketNotifier::activated, this, [this] {
        if (Socket)
            Socket->OnReceive();
    });
}

void ConsoleDlg::UnwatchSocket()
{
    if (!Notifier)
        return;
    // May run inside the notifier's own signal.
    Notifier->setEnabled(false);
    Notifier->deleteLater();
    Notifier = nullptr;
}

void ConsoleDlg::AddTrayIcon()
{
    if (!TrayIcon) {
        TrayIcon = new NotificationIcon(this);
        TrayIcon->DoubleClicked = [this] {
            showNormal();
            raise();
            activateWindow();
        };
    }
    const std::string tip = TextCodec::Cut("ID:" + (Profile ? Profile->Id : std::string()), 60);
    TrayIcon->Show(!Socket || Socket->Closed ? disconnectedIcon_ : AppIcon, QtText::FromGbk(tip));
}

void ConsoleDlg::RequestSkillDetails()
{
    if (!Socket)
        return;
    std::string batch;
    for (SkillRecord& skill : Player.Skills) {
        if (!skill.SkillName.empty())
            continue;
        auto known = MasterSkills.find(skill.SkillId);
        if (known != MasterSkills.end() && !known->second.SkillName.empty()) {
            skill.MergeFrom(known->second);
            continue;
        }
        const std::string request = "0 downloadskill 0 " + skill.SkillId + "\t";
        if (batch.size() + request.size() >= 450) {
            Socket->SendLine(batch);
            batch = request;
        } else {
            batch += request;
        }
    }
    if (!batch.empty())
        Socket->SendLine(batch);
}

// ---- shutdown ----

bool ConsoleDlg::DestroyWindow()
{
    if (Destroyed)
        return true;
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
        SessionLog = nullptr;
    }
    // The engine's threads are joined before the socket goes: a worker may
    // be sending on it right now.
    if (Engine)
        Engine->FreeRoomFile();
    Engine.reset();
    UnwatchSocket();
    CloseCopiesEndpoint();
    Socket.reset();
    AlarmTimer.reset();
    AlarmGlue.reset();
    return true;
}

// ---- console output ----

void ConsoleDlg::Print(const std::string& text, bool raw, bool inertLinks)
{
    if (QThread::currentThread() != thread()) {
        Bridge->Call([&] { Print(text, raw, inertLinks); });
        return;
    }
    if (!Engine)
        return;

    const int32_t clsTime = Engine->ClsTime();
    // Dropped lines count as shown: clearing follows what was printed.
    if (Engine->AutoClear && clsTime > 0 && Output->LineCount() + Output->DroppedLines() >= clsTime)
        OnMenuClearScreen();

    if (!raw && Engine->IsFiltered(text)) {
        if (Engine->DebugEcho)
            Print("过滤：" + text, true);
        return;
    }

    const QTextCursor selection = Output->textCursor();

    std::string shown = text;
    struct Code {
        std::size_t position;
        uint32_t color;
    };
    std::vector<Code> codes;
    if (!raw) {
        std::size_t at = 0;
        while (codes.size() < kMaxColourCodes &&
               (at = TextCodec::FindAscii(shown, '$', at)) != std::string::npos) {
            if (shown.size() - at < 4)
                break;
            const std::string name = shown.substr(at + 1, 3);
            auto known = Colors.find(name);
            bool isCode = false;
            uint32_t color = 0;
            if (known != Colors.end()) {
                isCode = known->second != 1;
                color = known->second;
            } else if (IsUpperName(name)) {
                isCode = true;
            }
            if (!isCode) {
                ++at;
                continue;
            }
            shown.erase(at, 4);
            codes.push_back({at, color});
        }
    }

    const bool plain = raw || inertLinks;
    if (!Engine->SilentEnabled) {
        if (codes.empty()) {
            InsertLinks(shown, true, plain);
        } else {
            if (codes.front().position > 0)
                InsertLinks(shown.substr(0, codes.front().position), true, plain);
            for (std::size_t i = 0; i < codes.size(); ++i) {
                const std::size_t end = i + 1 < codes.size() ? codes[i + 1].position : shown.size();
                CurrentColor = codes[i].color;
                InsertLinks(shown.substr(codes[i].position, end - codes[i].position), true, plain);
            }
        }
        if (shown.size() <= 2)
            ScrollDownOneLine();
        DropOldestLines();
    }

    AppendToLog(shown);

    if (!raw) {
        std::string rest = shown;
        std::size_t lf;
        while (rest.size() > 2 && (lf = rest.find('\n')) != std::string::npos) {
            if (!Engine->SilentEnabled)
                ScrollDownOneLine();
            Engine->MatchLine(rest.substr(0, lf));
            rest.erase(0, lf + 1);
            if (rest.empty())
                break;
        }
    }

    Output->setTextCursor(selection);
}

void ConsoleDlg::InsertRun(const std::string& text)
{
    if (text.empty())
        return;
    QTextCursor cursor(Output->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ToQColor(CurrentColor));
    cursor.insertText(QtText::FromGbk(text), format);
}

void ConsoleDlg::InsertLinks(const std::string& text, bool undo, bool plain)
{
    std::size_t from = 0;
    for (;;) {
        const std::size_t open = plain ? std::string::npos : TextCodec::FindAscii(text, '{', from);
        const std::size_t close = open == std::string::npos ? open : TextCodec::FindAscii(text, '}', open + 1);
        if (close == std::string::npos) {
            InsertRun(text.substr(from));
            return;
        }
        InsertRun(text.substr(from, open - from));
        const std::string inside = text.substr(open + 1, close - open - 1);
        const std::size_t bar = TextCodec::FindAscii(inside, '|');
        if (bar == std::string::npos) {
            InsertRun(inside);
        } else {
            const std::string label = inside.substr(0, bar);
            const std::string command = inside.substr(bar + 1);
            QTextCharFormat format;
            format.setForeground(ToQColor(CurrentColor));
            format.setFontUnderline(true);
            format.setToolTip(QtText::FromGbk(command));
            Links[Output->AppendLink(QtText::FromGbk(label), format)] = command;
        }
        from = close + 1;
    }
}

void ConsoleDlg::ScrollDownOneLine()
{
    Output->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void ConsoleDlg::OnLinkClick(int64_t position)
{
    auto link = Links.find(position);
    if (link == Links.end() || link->second.empty() || !Engine)
        return;
    const std::string command = link->second;
    for (const std::string& part : SplitAt(command, ':'))
        if (ExecuteCommand(part, 0) == 0)
            break;
}

void ConsoleDlg::DropOldestLines()
{
    if (Output->DropOldestLines(outputLineLimit_) == 0)
        return;
    const int64_t kept = Output->DroppedChars();
    for (auto link = Links.begin(); link != Links.end();)
        link = link->first < kept ? Links.erase(link) : std::next(link);
}

void ConsoleDlg::OnMenuClearScreen()
{
    Output->Clear();
    ResetOutputColors();
    Links.clear();
}

// ---- session log ----

std::string ConsoleDlg::SessionLogFolder() const
{
    return (Profile ? Profile->Paths.Folder() : std::string()) + "log/";
}

void ConsoleDlg::AppendToLog(const std::string& text)
{
    if (!SessionLog)
        return;
    std::fwrite(text.data(), 1, text.size(), SessionLog);
    std::fflush(SessionLog);
}

void ConsoleDlg::WriteLogStamp(const char* format)
{
    AppendToLog(FormatLocalTime(format, WallNow()));
}

bool ConsoleDlg::OpenSessionLog(bool reportFailure)
{
    const std::string date = FormatLocalTime("%Y%m%d", WallNow());
    const std::string folder = SessionLogFolder();
    const std::string fsFolder = TextCodec::GbkToUtf8(folder);
    if (::access(fsFolder.c_str(), R_OK | W_OK) != 0 && ::mkdir(fsFolder.c_str(), 0777) != 0) {
        if (reportFailure)
            Boxes->Show(kLogFailed, kAppTitle);
        return false;
    }
    const std::string base = Profile ? Profile->Paths.BaseName() : std::string();
    const std::string path = TextCodec::GbkToUtf8(folder + base + "-" + date + ".txt");
    SessionLog = std::fopen(path.c_str(), "a+");
    if (!SessionLog) {
        if (reportFailure)
            Boxes->Show(kLogFailed, kAppTitle);
        return false;
    }
    return true;
}

void ConsoleDlg::OnMenuRecord()
{
    if (Engine)
        SwitchSessionLog(!Engine->LogEnabled, true);
}
