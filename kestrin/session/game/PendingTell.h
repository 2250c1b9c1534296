#pragma once
#include <cstdint>

namespace kestrin {

// The sender of the latest unread private message (0: none) and its name;
// UI thread only.
extern int32_t PendingTellFrom;
extern char PendingTellName[80];

}  // namespace kestrin
