#pragma once
#include "pellor/patterns/Regex.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

// A trigger, loop entry, hot key, quick button or route step.
class CommandRecord {
public:
    // What testing and firing read comes first, so that a record met cold
    // costs as few cache lines as may be.
    RegexHandle Compiled; // Msg compiled to match at the first byte
    std::vector<std::string> Cmd;
    std::vector<std::string> Obj; // Obj[i] is the target of Cmd[i]
    int32_t Tmr = 0;
    int32_t Tlp = 0;
    std::string Section;
    std::string Msg;

    // Placeholders into Msg, Cmd and Obj; Msg translated when isPattern and
    // compiled unless it begins "V@" (expanded and compiled at each test).
    void Prepare(std::string_view name, std::string_view id, std::string_view tie, bool isPattern);
    // Drops this record's share of the compiled pattern.
    void FreeCompiled() { Compiled.reset(); }

    // Msg "V@..." patterns are expanded and compiled at every test.
    static bool IsVariablePattern(std::string_view text) { return text.substr(0, 2) == "V@"; }
    static RegexHandle CompileAtStart(std::string_view pattern);
};

}  // namespace pellor
