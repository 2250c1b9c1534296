/*
 * Carries the engine's calls over to the console window and keeps no window state of its own. A
 * command enters at RunCommand, which decides whether it is remembered, and goes on to
 * ExecuteCommand, which picks who interprets it. Calling ExecuteCommand directly leaves the
 * remembered command alone.
 */
#include "pellor/console/ConsoleEngineHost.h"

#include "pellor/console/ConsoleDlg.h"
#include "pellor/core/connection/ServerSocket.h"
#include "platform/profile/AsciiFold.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/UiBridge.h"

namespace pellor {
using namespace ::platform;

bool ConsoleEngineHost::CallOnUi(const std::function<void()>& call)
{
    return Dlg.UiThread().Call(call);
}

int ConsoleEngineHost::RunCommand(const std::string& command, int delayMs)
{
    // Capture commands stay out of the repeat memory; "@re" repeats it.
    static const std::string kSeek = "seekcmd";
    // Only the prefix's seven characters are cut: "seekcmdlook" runs "look", while "seekcmd look"
    // runs " look" with its space. A command shorter than the prefix never matches.
    if (command.compare(0, kSeek.size(), kSeek) == 0)
        return ExecuteCommand(command.substr(kSeek.size()), delayMs);
    // Storing "@re" itself would overwrite the very command it is meant to repeat.
    if (!AsciiFold::Equal(command, "@re"))
        Dlg.LastCommand = command;
    return ExecuteCommand(command, delayMs);
}

int ConsoleEngineHost::ExecuteCommand(const std::string& command, int delayMs)
{
    return Interpreter ? Interpreter(command, delayMs) : Dlg.ExecuteCommand(command, delayMs);
}

void ConsoleEngineHost::Print(const std::string& text, bool raw) { Dlg.Print(text, raw); }

void ConsoleEngineHost::SendLine(const std::string& line)
{
    // The player's id leads the line, so id 7 and "look" send "7 look". Without a socket the line
    // is dropped and the caller is not told.
    if (Dlg.Socket)
        Dlg.Socket->SendLine(std::to_string(Dlg.Player.Id) + " " + line);
}

bool ConsoleEngineHost::SetTarget(const std::string& objText)
{
    // LastObj is stored before the target is resolved, so it changes even when that fails. Empty
    // text clears it and counts as success.
    Dlg.LastObj = objText;
    if (objText.empty())
        return true;
    return Dlg.ResolveTarget(objText, false);
}

void ConsoleEngineHost::SelectTargetById(int64_t id)
{
    Dlg.SelectTargetById(id);
}

int64_t ConsoleEngineHost::TargetId() { return Dlg.TargetId; }

bool ConsoleEngineHost::InFight() { return Dlg.InFight != 0; }

bool ConsoleEngineHost::FollowerInScene(const std::string& pattern) { return Dlg.SideList.FindRow(pattern, 2) != -1; }

void ConsoleEngineHost::AddExperience(int64_t amount)
{
    // The total and its text are both updated before the stats timer's handler is called directly,
    // so the handler runs at once with the new values: 100 plus 50 leaves 150 and "150".
    Dlg.ExperienceGained += amount;
    Dlg.ExperienceText = std::to_string(Dlg.ExperienceGained);
    Dlg.OnTimer(ConsoleDlg::kTimerStats);
}

std::string ConsoleEngineHost::ExpandVariables(const std::string& text, bool fromPattern, bool* complete)
{
    return Dlg.ExpandVariables(text, fromPattern, complete);
}

void ConsoleEngineHost::SetVariable(const std::string& name, const std::string& value)
{
    Dlg.Variables[name] = value;
}

void ConsoleEngineHost::LoopStateChanged(bool on)
{
    // The menu mark follows the loop state even while the window has no engine; only the title
    // needs one.
    Dlg.CheckMenuItem(ConsoleDlg::kMenuLoop, on);
    if (Dlg.Engine)
        Dlg.Engine->UpdateTitle();
}

void ConsoleEngineHost::ShowMessage(const std::string& text) { Dlg.Messages().Show(text, "Duskvale客户端"); }

std::string ConsoleEngineHost::CurrentRoomName()
{
    const std::string room = Dlg.SceneRecord.GetValue("I");
    // The colon and what follows it are cut: "Hall:12" gives "Hall".
    return room.substr(0, TextCodec::FindAscii(room, ':'));
}

// This and the other reference getters return the window's own objects, so a change made through
// them is a change to the window's state.
PlayerCharacter& ConsoleEngineHost::Player() { return Dlg.Player; }

std::vector<GoodsRecord>& ConsoleEngineHost::ShopGoods() { return Dlg.ShopGoods; }

void ConsoleEngineHost::SetBuyInProgress(bool on) { Dlg.BuyInProgress = on; }

ObjectListBox& ConsoleEngineHost::SideList() { return Dlg.SideList; }

}  // namespace pellor
