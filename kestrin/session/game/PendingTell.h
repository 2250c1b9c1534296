#pragma once
#include <cstdint>

// The sender of the latest unread private message (0: none) and its name;
// UI thread only.
extern int32_t PendingTellFrom;
extern char PendingTellName[80];
