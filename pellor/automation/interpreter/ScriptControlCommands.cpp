/*
 * Runs the script words that test something and then perhaps run one more command, pause the
 * script or move it to another set or trigger. Each condition method cuts the text at split, tests
 * the front part and hands the rest to the interpreter's ExecuteCommand, so that command goes
 * through the same path as a typed one. The int returned steers the running list: 0 after a
 * condition has run its command, 1 to carry on. The methods keep no state of their own; targets,
 * player values, lists and trigger sets are reached through the interpreter and its host.
 */
#include "pellor/automation/interpreter/ScriptControlCommands.h"

#include "pellor/automation/expression/ConditionEvaluator.h"
#include "pellor/automation/expression/PatternText.h"
#include "pellor/automation/interpreter/CommandInterpreter.h"
#include "pellor/automation/interpreter/CommandText.h"
#include "pellor/core/dispatch/ConsoleAutomation.h"
#include "pellor/automation/interpreter/InterpreterHost.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/ServerRecord.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <limits>

namespace pellor {
using namespace ::platform;

namespace {

// The condition words' own "_atoi64".
int64_t Atoi64(const std::string& text)
{
    return ServerRecord::ToInt64(text);
}

// max × percent / 100 without overflowing.
int64_t Percent(int64_t max, int64_t percent)
{
    // The product of two 64-bit values fits in 128 bits, so it is divided before any clamping. The
    // division drops the remainder: 999 at 50 percent gives 499.
    const __int128 value = static_cast<__int128>(max) * percent / 100;
    if (value > std::numeric_limits<int64_t>::max())
        return std::numeric_limits<int64_t>::max();
    if (value < std::numeric_limits<int64_t>::min())
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(value);
}

} // namespace

// Text from index 3, just past "!t ", up to split is the object. The four outcomes differ: found
// with a command runs it and returns 0, found alone is silent, missing with a command speaks only
// in debug mode, and missing alone prints a message.
int ScriptControlCommands::TestTarget(const std::string& command, std::size_t split)
{
    const std::string obj = command.substr(3, split == std::string::npos ? std::string::npos : split - 3);
    const std::string then = split == std::string::npos ? std::string() : command.substr(split + 1);
    // Must come before the command runs, because the command acts on the target chosen here.
    const bool found = I.Targets().TestTarget(obj, true);
    const bool debug = I.Host().Debug();
    if (found && !then.empty()) {
        if (debug)
            I.PrintRaw("!t目标存在。\n");
        I.ExecuteCommand(then, 0);
        return 0;
    }
    if (found)
        return 1;
    if (!then.empty()) {
        if (debug)
            I.PrintRaw("!t目标不存在。\n");
        return 1;
    }
    I.Print("目标不存在！\n");
    return 1;
}

int ScriptControlCommands::Wait(const std::string& command)
{
    const int32_t n = DecimalText::ToInt32(std::string_view(command).substr(1));
    // Waits go in steps of ten: 1234 becomes 1230, and anything below 10 does not wait at all.
    if (n >= 10)
        I.Host().Wait(n / 10 * 10);
    return 1;
}

int ScriptControlCommands::VitalCondition(const std::string& c, std::size_t split, int delayMs, bool hp)
{
    PlayerCharacter& player = I.Host().Player();
    // «!HP<k><op><n>[%],cmd» and «!MP<op><n>[%],cmd».
    const std::size_t opAt = hp ? 4 : 3;
    // The digit after "!HP" picks the value to test, 1 or 2. It moves the operator to index 4,
    // where "!MP" has it at index 3.
    const bool kValid = !hp || (c.size() > 3 && (c[3] == '1' || c[3] == '2'));
    if (c.size() <= opAt || !kValid || split == std::string::npos || split <= opAt ||
        (c[opAt] != '<' && c[opAt] != '>')) {
        I.Print(hp ? "!HP命令格式错误。\n" : "!MP命令格式错误。\n");
        return 1;
    }
    const char op = c[opAt];
    const int k = hp ? c[3] - '0' : 0;
    int64_t number = Atoi64(c.substr(opAt + 1, split - opAt - 1));
    // The check above guarantees split > opAt, so split - 1 is a valid index. The percentage is
    // taken of the maximum for both HP digits: "!HP2<50%" with MaxHp 1000 compares EffHp with 500.
    if (c[split - 1] == '%')
        number = Percent(hp ? player.MaxHp : player.MaxMp, number);
    const std::string then = c.substr(split + 1);
    const int64_t value = !hp ? player.Mp : k == 1 ? player.Hp : player.EffHp;
    // Both comparisons are strict, so a value equal to the number fails either way.
    const bool met = op == '>' ? value > number : value < number;
    const std::string prefix = hp ? "当前HP:" + std::to_string(player.Hp) + "/" + std::to_string(player.EffHp) + "(" +
                                        std::to_string(player.MaxHp) + ")"
                                  : "当前MP:" + std::to_string(player.Mp) + "/" + std::to_string(player.MaxMp);
    // The message shows the number after the percentage is worked out, for example HP1<500 instead
    // of HP1<50%.
    const std::string condition = (hp ? "HP" + std::to_string(k) : std::string("MP")) + op + std::to_string(number);
    if (!met) {
        I.Print(prefix + "不满足条件" + condition + "。\n");
        return 1;
    }
    I.Print(prefix + "满足条件" + condition + ",执行命令" + then + "。\n");
    I.ExecuteCommand(then, delayMs);
    return 0;
}

int ScriptControlCommands::LastSet()
{
    ConsoleAutomation& engine = I.Host().Engine();
    // Swapping instead of copying makes a second call return to the set before the first one.
    std::swap(engine.CurrentSet, engine.PreviousSet);
    return 1;
}

int ScriptControlCommands::HasOrNot(const std::string& command, std::size_t split, int delayMs, bool has)
{
    if (split == std::string::npos) {
        I.Print(has ? "!has命令格式错误。\n" : "!no命令格式错误。\n");
        return 1;
    }
    const std::size_t start = has ? 5 : 4;
    const std::string cond = split > start ? command.substr(start, split - start) : std::string();
    const std::string then = command.substr(split + 1);
    const std::size_t bar = TextCodec::FindAscii(cond, '|');
    const std::string name = cond.substr(0, bar);
    // The count follows '|' and defaults to 1. A typed 0 also becomes 1, since "!has" with 0 would
    // hold even when nothing is listed.
    int32_t n = bar == std::string::npos ? 1 : DecimalText::ToInt32(std::string_view(cond).substr(bar + 1));
    if (n == 0)
        n = 1;
    InterpreterHost& host = I.Host();
    ScriptLists& script = host.Script();
    const ObjectListBox& list = host.SideList();
    // These three names stand for whole script lists, used in place without copying. For them the
    // count after '|' plays no part; one entry that matches and is not excluded by Notar is
    // enough.
    const std::vector<std::string>* named = name == "@@"   ? &script.Goods
                                            : name == "--" ? &script.Enemys
                                            : name == "@E" ? &script.Fight_Room
                                                           : nullptr;
    bool run = false;
    if (named) {
        const bool found = list.FindAnyExcept(*named, script.Notar) != -1;
        run = has ? found : !found;
    } else {
        const std::string pattern = PatternText::FromScript(name, script.Name, script.ID, script.TransObj);
        PatternText::Usable(pattern, host);
        const int32_t amount = list.CountAmount(pattern, 0);
        // "!no" is the exact opposite of "!has" for the same count: "!no *金币|25000" holds while
        // fewer than 25000 are listed.
        run = has ? amount >= n : amount < n;
    }
    if (!run)
        return 1;
    I.ExecuteCommand(then, delayMs);
    return 0;
}

int ScriptControlCommands::If(const std::string& command, std::size_t split, int delayMs)
{
    // Index 3 must be ' ' or '>', and split must be at least 4 so that the length split - 4 cannot
    // wrap below zero.
    if (command.size() < 5 || (command[3] != ' ' && command[3] != '>') || split == std::string::npos ||
        split < 4) {
        I.Print("!if命令格式错误。\n");
        return 1;
    }
    // A negative result means the condition could not be read, 0 that it is false, and a positive
    // one that it holds.
    const int met = ConditionEvaluator::Evaluate(command.substr(4, split - 4), I.Host());
    if (met < 0) {
        I.Print("!if命令格式错误。\n");
        return 1;
    }
    if (met == 0)
        return 1;
    I.ExecuteCommand(command.substr(split + 1), delayMs);
    // "!if " ends the list after its command, while "!if>" lets the list go on.
    return command[3] == ' ' ? 0 : 1;
}

int ScriptControlCommands::ClearRoute()
{
    ConsoleAutomation& engine = I.Host().Engine();
    // Only a current set of -1 is treated as a route. With any other set the word does nothing, so
    // it cannot disturb a normal script.
    if (engine.CurrentSet != -1)
        return 1;
    engine.CurrentSet = engine.PreviousSet;
    if (!I.Host().ClearRouteSteps())
        I.Host().PrintUnavailable("!_clearRoute");
    return 1;
}

// With triggers off the list carries on (1). Once they are on, each outcome returns 0, even a bad
// or unknown name.
int ScriptControlCommands::Goto(const std::string& name)
{
    InterpreterHost& host = I.Host();
    if (!host.Engine().TriggersEnabled) {
        I.Print("@goto命令只能在打开触发情况下使用。\n");
        return 1;
    }
    if (!CommandText::StartsNoCase(name, "share_") && !CommandText::StartsNoCase(name, "triger")) {
        I.Print("@goto命令格式错误。\n");
        return 0;
    }
    // Zero means no such trigger, and a negative value that the host does not offer the jump.
    const int started = host.GotoTrigger(name);
    if (started == 0)
        I.Print("@goto没有找到这个触发。\n");
    else if (started < 0)
        host.PrintUnavailable("@goto");
    return 0;
}

}  // namespace pellor
