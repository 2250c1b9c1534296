#pragma once
// The stored conversations of one account: a file "<id>.txt" per partner in
// the account's records folder, a plain run of 608-byte records, oldest first.
#include <string>
#include <string_view>
#include <vector>

#include "kestrin/social/TellRecord.h"

namespace kestrin {

class TellHistory {
public:
    // folder: the records folder on this file system ("" keeps nothing).
    explicit TellHistory(std::string folder = {}) : folder_(std::move(folder)) {}

    // The records folder "Info\Message\<account>" under the program folder,
    // created when missing; "" for an account that is not a checked id.
    static std::string AccountFolder(std::string_view account);

    // Only these ids name a file: [0-9A-Za-z_], 1 to 31 bytes. Server text
    // can thus never reach outside the folder.
    static bool IsCheckedId(std::string_view id);

    const std::string& Folder() const { return folder_; }
    // The file of that partner, "" when the id is not checked. Ids are one
    // partner whatever their letter case, so the name is the id in lower case.
    std::string PathFor(std::string_view partnerId) const;

    // Appends one record to the partner's file (a file of the partner under
    // another letter case becomes that file first, when there is none yet);
    // false when nothing was written.
    bool Append(std::string_view partnerId, const TellRecord& record) const;
    // Every record with a non-empty id, in file order (files under another
    // letter case first); a short last record is completed with zeros. No
    // file: none.
    std::vector<TellRecord> Load(std::string_view partnerId) const;
    // Deletes every ".txt" file of the folder (the menu's "delete records");
    // returns how many went.
    int RemoveAll() const;
    // The rows a history list shows, newest first.
    std::vector<std::string> Rows(std::string_view partnerId) const;

private:
    // Files of the partner under another letter case (written before the
    // names were folded, or copied from elsewhere), in name order.
    std::vector<std::string> OtherCaseFiles(std::string_view partnerId) const;
    static void ReadRecords(const std::string& path, std::vector<TellRecord>& records);

    std::string folder_;
};

}  // namespace kestrin
