#pragma once
#include <string>

namespace pellor {

// A script or room file that can be read to its end: a regular file this
// process may read. A folder, a pipe or a device (an endless /dev/zero, a
// FIFO that blocks the opener) is no such file.
bool ReadableFile(const std::string& fsPath);

}  // namespace pellor
