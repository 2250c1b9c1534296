#pragma once
#include <cstdint>
#include <cstdio>

namespace kestrin {

// Reads the data.pk index into the engine state; true when every record was read.
// A truncated or damaged index is traced; the records read before the fault stay.
bool LoadPackIndex();

// The shared data.pk handle, opened on first use and kept; null when it can't be
// opened (the next call tries again).
std::FILE* OpenPackFile();
// Size of the open data.pk in bytes, 0 when none is open.
int64_t PackFileSize();
// Closes the shared handle, for a switch of program folder.
void ClosePackFile();

}  // namespace kestrin
