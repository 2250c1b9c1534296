/*
 * Takes one command line from text to action. Execute deals with repeat and help, expands
 * variables and finds where the command part of a condition begins; Dispatch then tests the words
 * in a fixed order and calls a handler. Most handlers live in three helper objects that are given
 * this interpreter, and the rest are methods here that build lines for the server. Player, target,
 * channel and last command are read from the host at each use, so a handler sees what earlier ones
 * changed.
 */
#include "pellor/automation/interpreter/CommandInterpreter.h"

#include "pellor/automation/expression/GbkScan.h"
#include "pellor/automation/interpreter/CommandText.h"
#include "pellor/automation/interpreter/InterpreterHost.h"
#include "pellor/automation/interpreter/ItemCommands.h"
#include "pellor/automation/interpreter/LocalCommands.h"
#include "pellor/automation/interpreter/ScriptControlCommands.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

namespace pellor {
using namespace ::platform;

using CommandText::Equals;
using CommandText::EqualsNoCase;
using CommandText::Starts;
using CommandText::StartsNoCase;

// The expander is given Targets_, and the helpers are given *this before construction has
// finished, so a helper's constructor must not call back into parts that are not built yet.
CommandInterpreter::CommandInterpreter(InterpreterHost& host)
    : Host_(host), Targets_(host), Expander_(host, Targets_), Local(std::make_unique<LocalCommands>(*this)),
      Items(std::make_unique<ItemCommands>(*this)), Control(std::make_unique<ScriptControlCommands>(*this))
{
}

// Defined here because destroying the unique_ptr members needs the complete helper types, which
// this file includes.
CommandInterpreter::~CommandInterpreter() = default;

// Puts the player's id in front: for player 812, "look" goes out as "812 look".
void CommandInterpreter::SendCommand(const std::string& text)
{
    Host_.SendLine(std::to_string(Host_.Player().Id) + " " + text);
}

void CommandInterpreter::Print(const std::string& text)
{
    Host_.Print(text, false);
}

void CommandInterpreter::PrintRaw(const std::string& text)
{
    Host_.Print(text, true);
}

void CommandInterpreter::PrintUnknown(const std::string& command)
{
    Print("未知的命令" + command + "。\n");
}

// Takes the amount of the first carried object with this name; further ones are not added up, and
// none gives 0.
int64_t CommandInterpreter::GetCarriedGold()
{
    for (const GameObject& object : Host_.Player().Objects)
        if (object.Name == "金币")
            return object.Amount;
    return 0;
}

int CommandInterpreter::ExecuteCommand(const std::string& command, int delayMs)
{
    return Execute(command, delayMs, true);
}

// These words carry a condition, a comma and a command. The list must agree with the Dispatch
// branches that use split, because Execute clears split for any other word. "!HP" covers both
// "!HP1" and "!HP2".
bool CommandInterpreter::IsConditionWord(const std::string& text)
{
    return Starts(text, "!t ") || Starts(text, "!no") || Starts(text, "!has ") || Starts(text, "!if") ||
           Starts(text, "!HP") || Starts(text, "!MP");
}

int CommandInterpreter::Execute(const std::string& original, int delayMs, bool expand)
{
    // Repeat and help are tested on the text as typed, before expansion, so "help [hp]" asks about
    // the bracket form and not about a value.
    if (EqualsNoCase(original, "@re"))
        return Repeat(delayMs);
    if (StartsNoCase(original, "help")) {
        if (!Host_.ShowHelp(original.substr(4)))
            Host_.PrintUnavailable("help");
        return 1;
    }

    std::string command = original;
    // "np@" is cut off and switches expansion off, so "np@/say [hp]" sends the brackets as typed.
    if (StartsNoCase(command, "np@")) {
        command.erase(0, 3);
        expand = false;
    } else if (StartsNoCase(command, "!addlist(seek,") || StartsNoCase(command, "!dellist(seek,") ||
               StartsNoCase(command, "!for")) {
        // The brackets stay in the text that is stored in the list or handed to the loop, instead
        // of being replaced by the values of this moment.
        expand = false;
    }
    // A condition word's command part begins at the first ',' of the text as
    // it came, outside brackets: a ',' that a value brings in stays inside
    // the condition.
    std::size_t split = GbkScan::FirstCommaOutsideBrackets(command);
    // With [hp] at 250, "!if [hp]>100,/rest" has only its head expanded, giving "!if 250>100", and
    // ",/rest" is put back untouched. The comma moves from 12 to 11, so split is set again from
    // the new length of the head.
    if (expand && IsConditionWord(command)) {
        // The command part is expanded once, when it runs.
        std::string head = command.substr(0, split);
        if (!ExpandWhole(head, original))
            return 1;
        if (split != std::string::npos) {
            command = head + command.substr(split);
            split = head.size();
        } else {
            command = std::move(head);
        }
    } else if (expand) {
        // The word itself may come from a value («[cmd]»): then the whole
        // command did, and it splits as it stands.
        const bool typed = split != std::string::npos;
        // For a typed comma, split goes into the expansion as the mark and is used as it comes
        // back. Searching again could find a comma that a value brought in.
        if (!ExpandWhole(command, original, &split))
            return 1;
        if (!typed)
            split = GbkScan::FirstCommaOutsideBrackets(command);
    }
    // Expansion or a bare "np@" can leave nothing, and Dispatch reads the first and last character
    // without checking.
    if (command.empty())
        return 1;
    // In any other command a comma is plain text.
    if (!IsConditionWord(command))
        split = std::string::npos;
    return Dispatch(command, delayMs, split);
}

// Prints the refusal with the command as typed and returns false, on which Execute stops, so an
// incompletely expanded command is not run.
bool CommandInterpreter::ExpandWhole(std::string& text, const std::string& original, std::size_t* mark)
{
    if (Expander_.Expand(text, false, mark).complete)
        return true;
    Print(VariableExpander::RefusedLine(original));
    return false;
}

// The first matching test wins, so the order is part of the behaviour: exact words and longer
// forms stand before the general tests that would also take them, and channel text comes last. The
// command must not be empty. The handler's result is returned unchanged.
int CommandInterpreter::Dispatch(const std::string& command, int delayMs, std::size_t split)
{
    const char first = command[0];
    // Must precede the general '/' test, or ServerVerb would send a plain "get" without looking up
    // the holder.
    if (Equals(command, "/get"))
        return PickUp();
    if (Starts(command, "/t "))
        return Items->SelectTarget(command);
    if (Starts(command, "!t "))
        return Control->TestTarget(command, split);
    // These are dropped without sending or printing anything, and must be caught before the '/'
    // test below passes them to the server.
    if (StartsNoCase(command, "/loc ") || EqualsNoCase(command, "/loc") || StartsNoCase(command, "/mv ") ||
        StartsNoCase(command, "/download"))
        return 1;
    if (first == '/')
        return ServerVerb(command);
    if (first == '$')
        return Local->Switch(command);
    if (Equals(command, "!where"))
        return Local->Where("N");
    if (Starts(command, "!c ") || Starts(command, "!cast "))
        return Items->Cast(command);
    if (Equals(command, "!:D"))
        return Local->Laugh();
    if (Equals(command, "!_where"))
        return Local->Where("I");
    if (Starts(command, "!Text "))
        return Local->Text(command);
    if (StartsNoCase(command, "!out"))
        return Local->Out(command);
    if (Starts(command, "!R "))
        return Local->LogLine(command);
    if (Equals(command, "!exit"))
        return Local->Exit();
    if (Equals(command, "#G"))
        return Local->Worker("#G", "", delayMs);
    if (Starts(command, "give"))
        return Items->Give(command);
    if (Starts(command, "get"))
        return Items->Get(command);
    if (Starts(command, "use"))
        return Items->Use(command);
    if (Equals(command, "!sell"))
        return Local->Worker("!sell", "", delayMs);
    if (Starts(command, "!buy"))
        return Local->Worker("!buy", command.substr(4), delayMs);
    // "!Give " is six characters, so more than six means that an item name follows. Without one
    // the command falls through and is reported as unknown.
    if (command.size() > 6 && Starts(command, "!Give "))
        return Local->Worker("!Give", command.substr(6), delayMs);
    // Here a missing name is allowed and becomes an empty argument. The size test keeps substr(6)
    // from throwing on the five-character "!Drop".
    if (Starts(command, "!Drop"))
        return Local->Worker("!Drop", command.size() > 6 ? command.substr(6) : std::string(), delayMs);
    if (first == '^')
        return Items->Deposit(command);
    // A '#' counts as a wait when a digit follows, as in "#350"; "#G" has been taken above.
    if (command.size() >= 2 && first == '#' && command[1] >= '0' && command[1] <= '9')
        return Control->Wait(command);
    if (first == 'P')
        return Local->Tab(command);
    if (Equals(command, "!Heal"))
        return Local->Worker("!Heal", "", delayMs);
    if (Starts(command, "!set"))
        return Local->Set(command, false);
    if (Starts(command, "!sset"))
        return Local->Set(command, true);
    if (Starts(command, "!unset "))
        return Local->Unset(command);
    if (Equals(command, "!unsetall"))
        return Local->UnsetAll();
    if (Equals(command, "!Clear"))
        return Local->Clear();
    if (Starts(command, "!HP"))
        return Control->VitalCondition(command, split, delayMs, true);
    if (Starts(command, "!MP"))
        return Control->VitalCondition(command, split, delayMs, false);
    if (Equals(command, "!LastSet"))
        return Control->LastSet();
    if (Starts(command, "!no"))
        return Control->HasOrNot(command, split, delayMs, false);
    if (Starts(command, "!has "))
        return Control->HasOrNot(command, split, delayMs, true);
    if (Starts(command, "!if"))
        return Control->If(command, split, delayMs);
    if (StartsNoCase(command, "!for"))
        return Local->Worker("!for", command.substr(4), delayMs);
    if (StartsNoCase(command, "!num"))
        return Local->Num(command);
    if (Starts(command, "!go"))
        return Local->Go(command, delayMs);
    if (Equals(command, "!_clearRoute"))
        return Control->ClearRoute();
    if (StartsNoCase(command, "!Tip"))
        return Local->Tip(command);
    if (EqualsNoCase(command, "!ping"))
        return Local->Ping();
    if (Starts(command, "!tell "))
        return Local->Tell(command);
    if (Starts(command, "!lead"))
        return Local->Lead(command);
    if (StartsNoCase(command, "!alarm "))
        return Local->Alarm(command);
    // Recognised by the closing bracket alone, so it stands after the words that take free text:
    // "!Text (a)" has already gone to its own handler.
    if (command.back() == ')')
        return WordWithArgument(command);
    if (EqualsNoCase(command, "@clearmenu"))
        return Local->ClearMenu();
    if (EqualsNoCase(command, "@showmenu"))
        return Local->ShowMenu();
    if (Equals(command, "_setchannel"))
        return Local->ChannelMenu();
    return ChannelText(command);
}

// Runs the host's last command again once its target has been found again. A remembered "@re" is
// refused, since repeating it would call this method without end.
int CommandInterpreter::Repeat(int delayMs)
{
    std::string& last = Host_.LastCommand();
    if (last.empty() || EqualsNoCase(last, "@re")) {
        Print("@Re错误。\n");
        return 1;
    }
    if (Host_.Debug())
        PrintRaw("@Re，重复上一个命令：Obj=" + Host_.LastObj() + ",Cmd=" + last + "\n");
    // A remembered target that is gone is not acted on again.
    if (!Targets_.ResolveTarget(Host_.LastObj(), false))
        return 1;
    // Copied because last refers to the host's own string, which may be replaced while the
    // repeated command runs.
    const std::string again = last;
    return ExecuteCommand(again, delayMs);
}

// Looks for the first status record of the target. If its "E" value differs from the scene
// record's "R", the holder is named, as in "812 get 55 from 90"; if they are equal or there is no
// record, "812 get 55" is sent.
int CommandInterpreter::PickUp()
{
    const int64_t target = Host_.TargetId();
    if (target == 0) {
        Print("你要拣什么。\n");
        return 1;
    }
    const std::string own = std::to_string(Host_.Player().Id);
    for (const StatusRecord& status : Host_.Scene().Statuses) {
        if (status.ObjectId != target)
            continue;
        if (status.GetValue("E") != Host_.SceneRecord().GetValue("R")) {
            Host_.SendLine(own + " get " + std::to_string(target) + " from " + std::to_string(status.HolderId));
            return 1;
        }
        break;
    }
    Host_.SendLine(own + " get " + std::to_string(target));
    return 1;
}

// Puts the target id between the verb and its arguments: for player 812 and target 55, "/look"
// becomes "812 look 55" and "/list 2" becomes "812 list 55 2". With no target chosen, the id sent
// is 0.
int CommandInterpreter::ServerVerb(const std::string& command)
{
    const std::string own = std::to_string(Host_.Player().Id);
    const std::string target = std::to_string(Host_.TargetId());
    const std::size_t blank = command.find(' ');
    if (blank == std::string::npos) {
        Host_.SendLine(own + " " + command.substr(1) + " " + target);
        return 1;
    }
    const std::string rest = command.substr(blank + 1);
    // In "/list 2" the blank is at 5, so the five characters from 1 are "list " with the blank
    // included. A longer verb that begins the same way therefore does not match.
    if (command.compare(1, blank, "list ") == 0)
        Host_.ShopPage() = DecimalText::ToInt32(rest);
    Host_.SendLine(own + " " + command.substr(1, blank - 1) + " " + target + " " + rest);
    return 1;
}

int CommandInterpreter::WordWithArgument(const std::string& command)
{
    const std::size_t open = TextCodec::FindAscii(command, '(');
    if (open == std::string::npos)
        return 1;
    const std::string word = command.substr(0, open);
    // Dispatch has checked that the last character is ')', so taking off 2 removes both brackets:
    // "!click(2)" has size 9 and the bracket at 6, which leaves one character, "2". "!click()"
    // gives an empty argument.
    const std::string argument = command.substr(open + 1, command.size() - open - 2);
    if (EqualsNoCase(word, "!click"))
        return Local->Click(argument);
    if (EqualsNoCase(word, "!loadroom"))
        return Local->LoadRoom(argument);
    if (EqualsNoCase(word, "!load"))
        return Local->Load(argument);
    if (EqualsNoCase(word, "!addlist"))
        return Local->EditList(argument, true);
    if (EqualsNoCase(word, "!dellist"))
        return Local->EditList(argument, false);
    if (EqualsNoCase(word, "@goto"))
        return Control->Goto(argument);
    if (EqualsNoCase(word, "@settitle"))
        return Local->MenuTitle(argument);
    if (EqualsNoCase(word, "@addmenu"))
        return Local->AddMenu(argument);
    PrintUnknown(command);
    return 1;
}

// Sends what no word claimed as channel, target id and text. Without a channel it is reported as
// unknown instead.
int CommandInterpreter::ChannelText(const std::string& command)
{
    const std::string& channel = Host_.Channel();
    // A mistyped local word is the user's own business, never the channel's.
    const bool localWord = command[0] == '!' || command[0] == '@' || command[0] == '#' || command[0] == '_';
    if (channel.empty() || localWord) {
        PrintUnknown(command);
        return 1;
    }
    Host_.ForwardAndSend(channel + " " + std::to_string(Host_.TargetId()) + " " + command);
    return 1;
}

}  // namespace pellor
