// The script menu: 打开脚本, 编辑脚本, 重载脚本 and 获取名字ID, and "!load(path)".
#include "pellor/console/ConsoleDlg.h"

#include "pellor/automation/engine/ScriptFile.h"
#include "pellor/automation/team/FollowerList.h"
#include "pellor/automation/team/RemoteClient.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/EditorCommand.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/TimerSet.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QTextCursor>

#include <cstdio>
#include <filesystem>

namespace pellor {
using namespace ::platform;

// Script loading meets in LoadCurrentScript, which reads the file named by ScriptPath, so callers
// that change the script set ScriptPath and the variable _脚本 first. AskScriptFile gets the path
// from the ChooseScriptFile hook if one is set, else from a file dialog, and returns empty when
// the user cancels. OnReloadScript adds the leader's duty of telling the followers before it
// loads. Engine is used without a test, so it must exist before these methods run.
std::string ConsoleDlg::AskScriptFile()
{
    if (ChooseScriptFile)
        return ChooseScriptFile();
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("ini");
    dialog.setNameFilter(QtText::FromGbk("脚本文件 (*.ini)"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QtText::ToGbk(dialog.selectedFiles().front());
}

bool ConsoleDlg::LoadCurrentScript()
{
    const int64_t start = CounterNow();
    // The engine stops the loop and frees the hot keys first; a script whose
    // [Setting] names its character keeps that name.
    const bool loaded = Engine->LoadScript(ScriptPath, Player.Id ? Player.Name : std::string(),
                                           Player.Id ? Player.IdText : std::string());
    if (loaded) {
        char line[128];
        // The fallback avoids dividing by zero. 1500000 ticks at 1000000 per second print as
        // 1.500000.
        const double frequency = CounterFrequency > 0 ? double(CounterFrequency) : 1.0;
        std::snprintf(line, sizeof line, "【系统】脚本读取完毕。耗时%lf秒。\n", double(CounterNow() - start) / frequency);
        Print(line);
        // The script's opening commands wait for this timer and do not run inside the load.
        Timers_->Start(kTimerPreCommands, Engine->PreCmdDelay());
    } else {
        // The path is wiped in the profile, the window and the variable together, so none of them
        // goes on naming a script that did not load.
        if (Profile)
            Profile->ScriptPath.clear();
        ScriptPath.clear();
        Variables["_脚本"].clear();
        Print("【系统】脚本文件不存在或不能读取。\n");
    }
    Engine->UpdateTitle();
    return loaded;
}

// Cancelling returns before anything is changed, so the running script goes on.
void ConsoleDlg::OnOpenScript()
{
    const std::string path = AskScriptFile();
    if (path.empty())
        return;
    Engine->ReleaseHotKeys();
    ScriptPath = path;
    if (Team && Team->LeaderMode())
        ForwardToFollowers("!Load(" + path + ")");
    Variables["_脚本"] = path;
    LoadCurrentScript();
    // Reset after the load here, while LoadScriptCommand resets before it. In both cases no set
    // chosen under the earlier script stays selected.
    Engine->CurrentSet = ConsoleAutomation::kNoSet;
    Engine->PreviousSet = ConsoleAutomation::kNoSet;
    Output->moveCursor(QTextCursor::End);
}

void ConsoleDlg::OnEditScript()
{
    for (const std::string& file : Engine->ScriptFiles()) {
        std::error_code ec;
        const std::filesystem::path absolute = std::filesystem::absolute(file, ec);
        // A path that can't be made absolute is skipped, and the other files still open.
        if (ec)
            continue;
        // The first word is the program and the rest are its arguments, so For must return at
        // least one word.
        const std::vector<std::string> words = EditorCommand::For(absolute.lexically_normal().string());
        const std::vector<std::string> arguments(words.begin() + 1, words.end());
        if (StartProgram) {
            StartProgram(words[0], arguments);
            continue;
        }
        // An editor that cannot start is ignored.
        QStringList list;
        // The words are file system bytes, so decodeName turns them into QString and not the GBK
        // conversion used for captions.
        for (const std::string& argument : arguments)
            list << QFile::decodeName(QByteArray::fromStdString(argument));
        QProcess::startDetached(QFile::decodeName(QByteArray::fromStdString(words[0])), list);
    }
}

bool ConsoleDlg::OnReloadScript()
{
    // RemoteDepth is above zero while another copy's request is being handled, so a reload that
    // came from a leader is not passed on again.
    if (Team && Team->LeaderMode() && RemoteDepth == 0)
        Team->ForEachLive([](const RemoteClient& follower) { follower.RunMenuItem("重载脚本"); });
    // Done before loading, so a reload in the middle of a route goes on with the set that was in
    // use before the walk.
    if (Engine->WalkingRoute())
        Engine->CurrentSet = Engine->PreviousSet;
    return LoadCurrentScript();
}

// Loads by way of OnReloadScript, so in a leading copy the followers are told to reload as well.
bool ConsoleDlg::LoadScriptCommand(const std::string& path)
{
    ScriptPath = path;
    Variables["_脚本"] = path;
    Engine->CurrentSet = ConsoleAutomation::kNoSet;
    Engine->PreviousSet = ConsoleAutomation::kNoSet;
    return OnReloadScript();
}

void ConsoleDlg::OnGetNameId()
{
    const std::string caption = QtText::ToGbk(QCoreApplication::applicationName());
    if (ScriptPath.empty()) {
        Messages().Show("请先打开脚本", caption);
        return;
    }
    // The values shown are the current player's, but the file receives the words $Name and $ID.
    if (!Messages().Confirm("Name=" + Player.Name + "\nID=" + Player.IdText + "\n确认使用?", "确认"))
        return;
    const std::string file = ScriptFile::FileSystemPath(ScriptPath);
    if (!PrivateProfile::WriteString("Setting", "Name", "$Name", file) ||
        !PrivateProfile::WriteString("Setting", "ID", "$ID", file)) {
        Print("【系统】脚本文件不能写入。\n");
        return;
    }
    // Read again so that the engine works with the changed [Setting] section.
    OnReloadScript();
}

}  // namespace pellor
