// ConsoleDlg's menus: the menu bar, the custom menu read from menu.txt, the
// items' check marks, and the items the window answers itself: online
// users, help, about and the login file's encryption. The script and mode
// items run as commands (ConsoleDlgCommands.cpp).
#include "pellor/console/ConsoleDlg.h"
#include "pellor/automation/help/HelpText.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "pellor/core/model/TextFormat.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"

#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

#include <cstdio>

namespace pellor {
using namespace ::platform;

namespace {

// Turns menu clicks into numbered commands. BuildMenuBar enters each bar item in MenuItems under
// its id, and ReadCustomMenu gives the lines of menu.txt ids from kCustomMenuFirstId up, trimming
// them with the helper here. Both connect to OnMenuCommand, which tries its fixed cases, then
// OnCommandMenu, then the custom commands. Check marks are read and set through MenuItems, so an
// item missing from that map has no mark to change.
std::string TrimRight(std::string text, const char* blanks)
{
    const auto end = text.find_last_not_of(blanks);
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

} // namespace

void ConsoleDlg::BuildMenuBar()
{
    MenuBar = new QMenuBar(this);
    // The id is captured by value because the connection outlives this call. Qt emits triggered
    // for a user's click but not for setChecked, so CheckMenuItem can set a mark without running
    // the command again.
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

// Fills the popup and CustomMenuCommands in step: the entry with id kCustomMenuFirstId + n has its
// command at index n. Anything that adds to one must add to the other, or clicks run the wrong
// command.
void ConsoleDlg::ReadCustomMenu()
{
    // Created before the file is opened, so a missing menu.txt leaves an empty menu and not a null
    // pointer.
    CustomMenu = new QMenu(this);
    CustomMenuCommands.clear();
    const std::string path = TextCodec::GbkToUtf8(ProgramPath.Folder() + "menu.txt");
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return;
    char line[128];
    while (std::fgets(line, sizeof line, file)) {
        // The line break goes with the trailing blanks. A line of blanks only trims to nothing and
        // still takes an entry and an id.
        const std::string text = TrimRight(line, "\t\r\n ");
        // The first colon parts command from label: "look:View" shows View and runs look, and
        // "a:b:c" runs a under the label b:c. Without a colon the whole line is both.
        const std::size_t colon = TextCodec::FindAscii(text, ':');
        const std::string command = colon == std::string::npos ? text : text.substr(0, colon);
        const std::string label = colon == std::string::npos ? text : text.substr(colon + 1);
        // Taken before the push_back below, so the size is the index this command is about to get:
        // the third line gets kCustomMenuFirstId + 2.
        const int id = kCustomMenuFirstId + static_cast<int>(CustomMenuCommands.size());
        QAction* action = CustomMenu->addAction(QtText::FromGbk(label));
        QObject::connect(action, &QAction::triggered, this, [this, id] { OnMenuCommand(id); });
        CustomMenuCommands.push_back(command);
    }
    std::fclose(file);
}

// An id that is not in MenuItems is ignored, so callers need not check that the item exists.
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

// Null for an unknown id; IsMenuItemChecked reads that as unchecked.
QAction* ConsoleDlg::MenuAction(int id) const
{
    auto it = MenuItems.find(id);
    return it == MenuItems.end() ? nullptr : it->second;
}

// Reached from a click and also from OnCopyRequest, when another copy asks for an item by its
// caption. The handlers therefore can't assume that the user is at this window.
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
        // A true result ends the handling, so this call has precedence over the custom commands
        // and the check mark step below.
        if (OnCommandMenu(id))
            break;
        // The ids in use run from kCustomMenuFirstId up to one below it plus the number of
        // commands read. With three commands the last valid offset is 2; offset 3 falls through.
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

// The kind goes to the dialog and into the query alike: 0 for online players, 1 for the school and
// 2 for the gang, where the line sent is "who 0 0 2".
void ConsoleDlg::RunOnlineUsers(int32_t kind)
{
    // Modal over the console, which keeps receiving: the page records reach
    // the list through OnlineDlg while it is open.
    OnlineUsersDlg dialog(this);
    // Set before the query goes out, so that the pointer is in place when the answer arrives.
    OnlineDlg = &dialog;
    dialog.SetKind(kind, [this](const std::string& text) { SendCommand(text); });
    SendCommand(FormatText("who 0 0 %d", kind));
    dialog.exec();
    // The dialog dies when this function returns. OnlineDialogTakes tests this pointer for each
    // record, so a stale one would be followed into a dead object.
    OnlineDlg = nullptr;
}

void ConsoleDlg::OnMenuAbout()
{
    if (!FileVersion)
        return;
    // Only the first dot is printed: the parts 1, 2, 0 and 3 show as V1.203.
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
    // Without a loaded profile nothing is saved and the failure text is shown.
    const bool saved = Profile && Profile->SavePassword() != 0;
    Boxes->Show(saved ? "加密成功" : "加密失败", kAppTitle);
}

}  // namespace pellor
