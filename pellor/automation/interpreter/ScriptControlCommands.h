#pragma once
// The words that steer a running command list: conditions that run one
// command and stop the list ("!t", "!no", "!has", "!if", "!HP", "!MP"), the
// pause «#n», "@goto", "!LastSet" and "!_clearRoute". split is where the
// condition ends: the first ',' of the text as typed (npos: none).
#include <cstddef>
#include <string>

namespace pellor {

class CommandInterpreter;

class ScriptControlCommands {
public:
    explicit ScriptControlCommands(CommandInterpreter& interpreter) : I(interpreter) {}

    int TestTarget(const std::string& command, std::size_t split);
    int Wait(const std::string& command);
    // "!HP" (hp) and "!MP": 0 when the condition held and the command ran.
    int VitalCondition(const std::string& command, std::size_t split, int delayMs, bool hp);
    int LastSet();
    int HasOrNot(const std::string& command, std::size_t split, int delayMs, bool has);
    int If(const std::string& command, std::size_t split, int delayMs);
    int ClearRoute();
    int Goto(const std::string& name);

private:
    CommandInterpreter& I;
};

}  // namespace pellor
