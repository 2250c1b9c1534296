#pragma once
#include "pellor/patterns/CommandRecord.h"

#include <cstdint>
#include <vector>

namespace pellor {

// The steps of a walk in progress: one per room still to be entered, each
// taken when the console prints exactly its Msg.
class RouteStepList {
public:
    virtual ~RouteStepList() = default;

    std::vector<CommandRecord> Steps;
    int32_t Count = 0;
    int32_t Cursor = -1; // the step matched last

    void Clear();
    void Append(CommandRecord step);
};

}  // namespace pellor
