#pragma once
// The one routine every command of the client ends in: a fixed order of
// tests on the command text, the first match deciding. '/' words, the item
// words and channel text go to the server; every other word acts locally.
// Results: 1 go on, 0 stop the command list that runs the command.
#include "pellor/automation/expression/TargetResolver.h"
#include "pellor/automation/expression/VariableExpander.h"

#include <cstdint>
#include <memory>
#include <string>

namespace pellor {

class InterpreterHost;
class ItemCommands;
class LocalCommands;
class ScriptControlCommands;

class CommandInterpreter {
public:
    explicit CommandInterpreter(InterpreterHost& host);
    ~CommandInterpreter();

    int ExecuteCommand(const std::string& command, int delayMs);
    // expand false: the text is built from server data and must not be
    // expanded (a spell's cast line).
    int Execute(const std::string& command, int delayMs, bool expand);

    // "%I64d %s": the own id in front.
    void SendCommand(const std::string& text);
    void Print(const std::string& text);
    void PrintRaw(const std::string& text);
    void PrintUnknown(const std::string& command);

    InterpreterHost& Host() { return Host_; }
    TargetResolver& Targets() { return Targets_; }
    VariableExpander& Expander() { return Expander_; }

    // The carried "金币" object's amount; 0 without one.
    int64_t GetCarriedGold();

private:
    // The condition words: a command part follows their first ',' outside brackets.
    static bool IsConditionWord(const std::string& text);
    // False, with a system line, when a bound stopped the expansion.
    bool ExpandWhole(std::string& text, const std::string& original, std::size_t* mark = nullptr);
    int Dispatch(const std::string& command, int delayMs, std::size_t split);
    int Repeat(int delayMs);
    int PickUp();
    int ServerVerb(const std::string& command);
    int WordWithArgument(const std::string& command);
    int ChannelText(const std::string& command);

    InterpreterHost& Host_;
    TargetResolver Targets_;
    VariableExpander Expander_;
    std::unique_ptr<LocalCommands> Local;
    std::unique_ptr<ItemCommands> Items;
    std::unique_ptr<ScriptControlCommands> Control;
};

}  // namespace pellor
