#pragma once
// A received record as the stream hands it over: text set, kind parsed.
#include "pellor/core/model/ServerRecord.h"

#include <string>

namespace pellor {

inline ServerRecord MakeRecord(const std::string& text)
{
    ServerRecord r;
    r.SetText(text);
    return r;
}

}  // namespace pellor
