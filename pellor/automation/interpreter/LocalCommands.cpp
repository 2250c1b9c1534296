/*
 * Carries out the words that act on the client itself: switches, variables, logging, menus,
 * walking, timers and file loading. The methods cut the word off by a fixed length, relying on the
 * interpreter to have recognised it, and then work through the host, its engine or its action
 * menu. Where the host reports a service as not offered, the word is printed as unavailable. Exit
 * and ChannelMenu return 0, which stops the command list that ran them.
 */
#include "pellor/automation/interpreter/LocalCommands.h"

#include "pellor/automation/expression/NamedLists.h"
#include "pellor/automation/interpreter/CommandInterpreter.h"
#include "pellor/automation/interpreter/InterpreterHost.h"
#include "pellor/core/dispatch/ActionMenuHooks.h"
#include "pellor/core/dispatch/ConsoleAutomation.h"
#include "pellor/core/dispatch/VariableCommand.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>

namespace pellor {
using namespace ::platform;

namespace {

std::string LocalTime(const char* format, std::time_t when)
{
    std::tm local{};
    // localtime_r fills the caller's own struct, so calls from several threads do not overwrite
    // each other's result.
    localtime_r(&when, &local);
    // The longest format used here yields 14 characters, well within the buffer; strftime leaves
    // the content undefined when a result does not fit.
    char text[64] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

} // namespace

int LocalCommands::Switch(const std::string& c)
{
    InterpreterHost& host = I.Host();
    ConsoleAutomation& engine = host.Engine();
    if (c == "$c0" || c == "$c1") {
        if (!(c == "$c1" ? host.StartLoop() : host.StopLoop()))
            host.PrintUnavailable(c);
    } else if (c == "$t0") {
        // Only the message depends on the current state; the request goes to the host either way.
        if (engine.TriggersEnabled)
            I.Print("关闭触发。\n");
        host.RequestTriggers(false);
    } else if (c == "$t1") {
        if (!engine.TriggersEnabled)
            I.Print("打开触发。\n");
        host.RequestTriggers(true);
    } else if (c == "$r0" || c == "$r1") {
        const bool on = c == "$r1";
        // Acts only on a change, so a second "$r1" neither reopens the log nor stamps it again.
        // The anti-idle switch below follows the same rule.
        if (engine.LogEnabled != on)
            host.SetSessionLog(on);
    } else if (c == "$o0" || c == "$o1") {
        const bool on = c == "$o1";
        if (engine.AntiIdleEnabled != on)
            host.SetAntiIdle(on);
    } else if (c == "$p0" || c == "$p1") {
        // The flag is written directly here, not through a host call, so the caption has to be
        // refreshed right after it.
        engine.CaptainMode = c == "$p1";
        engine.UpdateTitle();
    } else {
        I.PrintUnknown(c);
    }
    return 1;
}

int LocalCommands::Where(const char* key)
{
    I.Print("你进入了" + I.Host().SceneRecord().GetValue(key) + "。\n");
    return 1;
}

int LocalCommands::Laugh()
{
    const GameObject* target = I.Host().Scene().FindById(I.Host().TargetId());
    // No target in the scene, or one whose ValueI is not 0, gives the line without a name.
    if (target && target->ValueI == 0)
        I.Print("$HIC你拍着" + target->Name + "的肩膀，笑得嘴都合不起来了。\n");
    else
        I.Print("$HIC你笑得嘴都合不起来了。\n");
    return 1;
}

int LocalCommands::Text(const std::string& command)
{
    I.Print(command.substr(6) + "\n");
    return 1;
}

int LocalCommands::Out(const std::string& command)
{
    InterpreterHost& host = I.Host();
    const ObjectListBox& exits = host.ExitList();
    // The first two rows of the list are not exits. With 5 rows there are 3 exits, in rows 2 to 4,
    // so exit n stands in row n + 1.
    const int count = exits.GetCount() - 2;
    if (count <= 0) {
        I.Print("你要往哪个方向走？\n");
        return 1;
    }
    int32_t n = command.size() > 4 ? DecimalText::ToInt32(std::string_view(command).substr(4)) : 0;
    // A missing number reads as 0 and, like one out of range, leads to a random exit. For 3 exits
    // a Rand15() of 7 gives 7 % 3 + 1 = 2, which is row 3. The check for count <= 0 above also
    // keeps this from dividing by zero.
    if (n < 1 || n > count)
        n = host.Rand15() % count + 1;
    host.ForwardAndSend("go 0 " + exits.GetRowText(n + 1));
    return 1;
}

int LocalCommands::LogLine(const std::string& command)
{
    // The cut of three takes "!R" and the character after it.
    I.Host().LogLine(LocalTime("%m-%d %H:%M:%S", I.Host().WallNow()) + "\t" + command.substr(3) + "\n");
    return 1;
}

int LocalCommands::Exit()
{
    I.Host().Exit();
    // Returning 0 keeps the rest of the command list from running once the exit was asked for.
    return 0;
}

int LocalCommands::Worker(const std::string& word, const std::string& argument, int delayMs)
{
    // Each repeated server command keeps at least this pause between repetitions.
    static const std::pair<const char*, int> minimum[] = {
        {"!sell", 700}, {"#G", 333}, {"!buy", 700}, {"!Heal", 500}, {"!Give", 333}, {"!Drop", 333},
    };
    // Raises a delay but never lowers it: "!sell" with 200 becomes 700, with 1000 it stays 1000. A
    // word not in the table, such as "!for", keeps the caller's delay.
    for (const auto& [name, ms] : minimum)
        if (word == name)
            delayMs = std::max(delayMs, ms);
    if (!I.Host().StartWorker(word, argument, delayMs))
        I.Host().PrintUnavailable(word);
    return 1;
}

int LocalCommands::Tab(const std::string& command)
{
    // Tabs are typed from 1 and kept from 0, so "P3" chooses tab 2. The subtraction is unsigned
    // because taking 1 from the smallest int32_t would be a signed overflow.
    const int32_t tab = int32_t(uint32_t(DecimalText::ToInt32(std::string_view(command).substr(1))) - 1u);
    if (tab != I.Host().SideTab())
        I.Host().ChooseSideTab(tab);
    return 1;
}

int LocalCommands::Set(const std::string& command, bool silent)
{
    InterpreterHost& host = I.Host();
    // Gives the variable command a way to run "setat" through this interpreter's expander, which
    // it is not handed otherwise.
    const VariableCommand::SetAt setAt = [this](const std::string& text, const std::vector<std::string>& args) {
        return I.Expander().CallVariableFunction("setat", text, args);
    };
    // Set returns its messages as lines instead of printing them, so they have to be printed here.
    for (const std::string& line : VariableCommand::Set(host.Variables(), command, silent, host.Debug(), setAt))
        I.Print(line);
    return 1;
}

int LocalCommands::Unset(const std::string& command)
{
    // Cuts seven characters, the word with its separator; a command of exactly that length gives
    // the empty name refused below.
    const std::string name = command.substr(7);
    if (name.empty()) {
        I.Print("变量名不能为空。\n");
        return 1;
    }
    // Names starting with '_' are kept for the client's internal variables. The empty name was
    // dealt with first, so name[0] exists.
    if (name[0] == '_') {
        I.Print("不能删除内部变量。\n");
        return 1;
    }
    const ScriptLists& script = I.Host().Script();
    for (const std::string& line :
         VariableCommand::Unset(I.Host().Variables(), name, script.Name, script.ID, script.TransObj))
        I.Print(line);
    return 1;
}

int LocalCommands::UnsetAll()
{
    for (const std::string& line : VariableCommand::UnsetAll(I.Host().Variables()))
        I.Print(line);
    return 1;
}

int LocalCommands::Clear()
{
    I.Host().ClearScreen();
    return 1;
}

int LocalCommands::Num(const std::string& command)
{
    // Only the four characters of the word are cut, so a blank after "!num" is passed on with the
    // text.
    if (!I.Host().PresetInput(command.substr(4)))
        I.Host().PrintUnavailable("!num");
    return 1;
}

int LocalCommands::Go(const std::string& command, int delayMs)
{
    // The character after the word chooses the mode: "!go inn" walks and acts (1), "!go>inn" only
    // walks (5). The length check demands at least one character of place name.
    if (command.size() < 5 || (command[3] != ' ' && command[3] != '>')) {
        I.Print("!go命令格式错误。\n");
        return 1;
    }
    if (!I.Host().GoCommand(command.substr(4), delayMs, command[3] == ' ' ? 1 : 5))
        I.Host().PrintUnavailable("!go");
    return 1;
}

int LocalCommands::Tip(const std::string& command)
{
    // A bare "!tip" has four characters and substr(5) would throw on it, so it gets an empty
    // title. The balloon's text is the current time.
    const std::string title = command.size() < 5 ? std::string() : TextCodec::Cut(command.substr(5), 63);
    I.Host().ShowBalloon(title, LocalTime("%H:%M:%S", I.Host().WallNow()));
    return 1;
}

int LocalCommands::Ping()
{
    InterpreterHost& host = I.Host();
    const int64_t now = host.CounterNow();
    // Avoids a division by zero when the host gives no usable frequency.
    const int64_t frequency = host.CounterFrequency() > 0 ? host.CounterFrequency() : 1;
    int64_t& stamp = host.PingStamp();
    // A stamp of 0 means no ping was sent yet. A repeat within one second is dropped and leaves
    // the stamp alone: at 1,000,000,000 ticks a second, 800,000,000 ticks are 0.8 seconds, so
    // nothing is sent.
    if (stamp == 0 || double(now - stamp) / double(frequency) > 1.0) {
        // Set before sending, so the time taken by the send itself is counted in the measurement.
        stamp = now;
        I.SendCommand("downloadskill 0 pingtest");
    }
    return 1;
}

int LocalCommands::Tell(const std::string& command)
{
    // The host gets the whole command, word included, unlike PresetInput, which gets only the text
    // after it. Lead and SetAlarm are called the same way.
    if (!I.Host().Tell(command))
        I.Host().PrintUnavailable("!tell");
    return 1;
}

int LocalCommands::Lead(const std::string& command)
{
    if (!I.Host().Lead(command))
        I.Host().PrintUnavailable("!lead");
    return 1;
}

int LocalCommands::Alarm(const std::string& command)
{
    if (!I.Host().SetAlarm(command))
        I.Host().PrintUnavailable("!alarm");
    return 1;
}

int LocalCommands::ClearMenu()
{
    if (ActionMenuHooks* menu = I.Host().Menu())
        menu->ClearItems();
    else
        I.Host().PrintUnavailable("@clearmenu");
    return 1;
}

int LocalCommands::ShowMenu()
{
    ActionMenuHooks* menu = I.Host().Menu();
    if (!menu) {
        I.Host().PrintUnavailable("@showmenu");
        return 1;
    }
    // Show is called only for a hidden menu, but layout and redraw always follow, so items added
    // while it was open appear too.
    if (!menu->IsShown())
        menu->Show();
    menu->Layout();
    menu->Redraw();
    return 1;
}

// Returns 0 whether or not there is a menu, so commands after it in the same list do not run in
// either case.
int LocalCommands::ChannelMenu()
{
    ActionMenuHooks* menu = I.Host().Menu();
    if (!menu) {
        I.Host().PrintUnavailable("_setchannel");
        return 0;
    }
    static const char* const items[][2] = {
        {"新手频道", "setchannel 新手 new"},     {"闲聊频道", "setchannel 闲聊 chat"},
        {"谣言频道", "setchannel 谣言 rumor"},   {"私聊", "setchannel 私聊 tell"},
        {"门派频道", "setchannel 门派 party"},   {"帮派频道", "setchannel 帮派 corps"},
        {"说", "setchannel 说 say"},             {"交易频道", "setchannel 交易 ad"},
        {"市井频道", "setchannel 市井 noise"},   {"巫师频道", "setchannel 巫师 wiz"},
        {"江湖月报", "setchannel 江湖月报 note"}, {"取消频道", "setchannel none none"},
    };
    if (!menu->IsShown())
        menu->Show();
    // Drops the items of whatever menu was there before, since AddItem only adds to the list.
    menu->ClearItems();
    menu->SetTitle("设置频道");
    for (const auto& item : items)
        menu->AddItem(item[0], 0, item[1], "");
    menu->Layout();
    menu->Redraw();
    return 0;
}

// Tries three readings in order: "x,y" as a position in the menu, a number from 1 to the item
// count as a menu item, and everything else as the caption of a quick button. A number beyond the
// item count is therefore still tried as a caption.
int LocalCommands::Click(const std::string& argument)
{
    InterpreterHost& host = I.Host();
    if (TextCodec::FindAscii(argument, ',') != std::string::npos) {
        // Both start at 0 because sscanf leaves a part it cannot read untouched: "120," clicks at
        // 120,0.
        int x = 0, y = 0;
        std::sscanf(argument.c_str(), "%d,%d", &x, &y);
        if (host.MenuItemCount() < 0)
            host.PrintUnavailable("!click");
        else
            host.ClickMenuAt(x, y);
        return 1;
    }
    const int32_t n = DecimalText::ToInt32(argument);
    const int count = host.MenuItemCount();
    if (count >= 0 && n >= 1 && n <= count) {
        host.ChooseMenuItem(n);
        return 1;
    }
    // Reported as unavailable only when neither quick buttons nor the menu are offered; a caption
    // that is merely unknown passes silently.
    if (host.RunQuickButton(argument) < 0 && count < 0)
        host.PrintUnavailable("!click");
    return 1;
}

int LocalCommands::LoadRoom(const std::string& name)
{
    InterpreterHost& host = I.Host();
    // The room file is a file of the program's folder: a name that climbs out
    // of it or names another folder is refused.
    const bool bare = !name.empty() && name.find("..") == std::string::npos &&
                      TextCodec::FindAscii(name, '/') == std::string::npos &&
                      TextCodec::FindAscii(name, '\\') == std::string::npos &&
                      TextCodec::FindAscii(name, ':') == std::string::npos;
    if (!bare) {
        I.Print("【系统】路径文件名无效：" + name + "。\n");
        return 1;
    }
    const int64_t before = host.CounterNow();
    // The name is appended directly because the program folder already ends in '/'.
    const bool loaded = host.Engine().LoadRoomFile(host.ProgramFolder() + name);
    const int64_t after = host.CounterNow();
    if (loaded) {
        char line[128];
        // Ticks become seconds, with 1 in place of an unusable frequency: 2,500,000 ticks at
        // 1,000,000,000 a second print as 0.002500.
        const double frequency = host.CounterFrequency() > 0 ? double(host.CounterFrequency()) : 1.0;
        std::snprintf(line, sizeof line, "【系统】路径文件读取成功。耗时%lf秒。\n", double(after - before) / frequency);
        I.Print(line);
    } else {
        I.Print("【系统】路径文件读取失败。\n");
    }
    return 1;
}

int LocalCommands::Load(const std::string& path)
{
    // Printed before the read, so it stands above anything the loading itself prints.
    I.Print("【系统】读取脚本" + path + "。\n");
    I.Host().LoadScript(path);
    return 1;
}

int LocalCommands::EditList(const std::string& argument, bool add)
{
    const std::size_t comma = TextCodec::FindAscii(argument, ',');
    // Without a comma there are no values, so the lists stay as they are and the command list goes
    // on.
    if (comma == std::string::npos)
        return 1;
    const std::string list = argument.substr(0, comma);
    // Only the first comma separates: "Goods,a,b" edits the list "Goods" with "a,b". The result of
    // the list command becomes the result of this word.
    const std::string values = argument.substr(comma + 1);
    return add ? NamedLists::AddListCommand(I.Host(), list, values)
               : NamedLists::DelListCommand(I.Host(), list, values);
}

int LocalCommands::MenuTitle(const std::string& title)
{
    if (ActionMenuHooks* menu = I.Host().Menu())
        menu->SetTitle(title);
    else
        I.Host().PrintUnavailable("@settitle");
    return 1;
}

int LocalCommands::AddMenu(const std::string& argument)
{
    ActionMenuHooks* menu = I.Host().Menu();
    if (!menu) {
        I.Host().PrintUnavailable("@addmenu");
        return 1;
    }
    const std::size_t comma = TextCodec::FindAscii(argument, ',');
    // The label ends at the first comma and later commas belong to the command: "Buy,buy 5,2" has
    // the label "Buy" and the command "buy 5,2". Without a comma the whole text is the label and
    // the command is empty.
    const std::string label = comma == std::string::npos ? argument : argument.substr(0, comma);
    const std::string command = comma == std::string::npos ? std::string() : argument.substr(comma + 1);
    // The item takes the target id of this moment; choosing another target later does not change
    // the value passed here.
    menu->AddItem(label, I.Host().TargetId(), command, "");
    return 1;
}

}  // namespace pellor
