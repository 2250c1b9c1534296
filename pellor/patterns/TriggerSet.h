#pragma once
#include "pellor/patterns/CommandRecord.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

// A group of triggers made current by a line that matches its header KEY.
class TriggerSet {
public:
    std::string KEY;
    RegexHandle Compiled;
    std::vector<CommandRecord> Triggers;
    int32_t TrigerNum = 0;
    int32_t Number = -1;

    void Prepare(std::string_view name, std::string_view id, std::string_view tie, bool isPattern);
    void FreeCompiled();
};

}  // namespace pellor
