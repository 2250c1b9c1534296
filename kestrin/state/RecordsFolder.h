#pragma once
#include <cstddef>
#include <string>

namespace kestrin {

// The player's folder of message records, "Info\Message\<account>", set by the
// login dialog; empty before a login.
constexpr std::size_t kRecordsFolderSize = 260;
extern char RecordsFolder[kRecordsFolderSize];

// Deletes every file under the folder, subfolders included, whose name ends
// in ".txt" in any case; other files stay. Returns how many were deleted.
int DeleteTxtFiles(const std::string& folder);

}  // namespace kestrin
