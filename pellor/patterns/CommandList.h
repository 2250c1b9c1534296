#pragma once
#include "pellor/patterns/CommandRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace pellor {

// The runnable part of a record, copied before its commands run so that
// the record may be replaced meanwhile.
class CommandList {
public:
    CommandList() = default;
    explicit CommandList(const CommandRecord& record);

    std::vector<std::string> Cmd;
    std::vector<std::string> Obj;
    int32_t Tmr = 0;
    int32_t Tlp = 0;
};

}  // namespace pellor
