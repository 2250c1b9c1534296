/*
 * Keeps an account's private messages as runs of fixed-size records, one file per partner, and
 * reads them back. Append and Load both get the file name from PathFor, which refuses unchecked
 * ids, and both use OtherCaseFiles to find names that differ only in letter case. ReadRecords does
 * the reading for Load, and Rows turns the result round for display. With an empty folder nothing
 * is read, written or removed.
 */
#include "kestrin/social/TellHistory.h"

#include "platform/fs/PathResolver.h"
#include "platform/profile/AsciiFold.h"

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <filesystem>
#include <memory>

namespace kestrin {
using namespace ::platform;

namespace {

// unique_ptr does not call its deleter on null, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

} // namespace

bool TellHistory::IsCheckedId(std::string_view id)
{
    // The last byte of the 32-byte id field is left for the NUL, hence 31.
    if (id.empty() || id.size() > sizeof(TellRecord::id) - 1)
        return false;
    for (char c : id) {
        const bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string TellHistory::AccountFolder(std::string_view account)
{
    if (!IsCheckedId(account))
        return {};
    const std::string path = PathResolver::ResolveForWrite("Info\\Message\\" + std::string(account));
    if (path.empty())
        return {};
    // A failure to create the folder is not reported here; it shows when Append cannot open its
    // file.
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    return path;
}

std::string TellHistory::PathFor(std::string_view partnerId) const
{
    if (folder_.empty() || !IsCheckedId(partnerId))
        return {};
    return folder_ + "/" + AsciiFold::Lower(partnerId) + ".txt";
}

std::vector<std::string> TellHistory::OtherCaseFiles(std::string_view partnerId) const
{
    std::vector<std::string> paths;
    if (folder_.empty() || !IsCheckedId(partnerId))
        return paths;
    const std::string folded = AsciiFold::Lower(partnerId) + ".txt";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        const std::string name = entry.path().filename().string();
        std::error_code fileEc;
        // For the id "Bob" the folded name is "bob.txt": "BOB.txt" is listed, "bob.txt" itself is
        // not.
        if (name != folded && AsciiFold::Equal(name, folded) && entry.is_regular_file(fileEc))
            paths.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting gives Append and Load the same order.
    std::sort(paths.begin(), paths.end());
    return paths;
}

bool TellHistory::Append(std::string_view partnerId, const TellRecord& record) const
{
    const std::string path = PathFor(partnerId);
    if (path.empty())
        return false;
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) {
        // One file per partner from now on, its old records first.
        const std::vector<std::string> others = OtherCaseFiles(partnerId);
        // Only the first file is renamed; others stay, and Load still reads them ahead of this
        // one. If the rename fails, fopen starts a new file.
        if (!others.empty())
            std::filesystem::rename(others.front(), path, ec);
    }
    File f(std::fopen(path.c_str(), "ab"));
    if (!f)
        return false;
    return std::fwrite(&record, sizeof record, 1, f.get()) == 1;
}

std::vector<TellRecord> TellHistory::Load(std::string_view partnerId) const
{
    std::vector<TellRecord> records;
    const std::string path = PathFor(partnerId);
    if (path.empty())
        return records;
    for (const std::string& other : OtherCaseFiles(partnerId))
        ReadRecords(other, records);
    ReadRecords(path, records);
    return records;
}

void TellHistory::ReadRecords(const std::string& path, std::vector<TellRecord>& records)
{
    File f(std::fopen(path.c_str(), "rb"));
    if (!f)
        return;
    for (;;) {
        // A fresh zeroed record each time, so a short tail is padded with zeros. A 1000-byte file
        // gives 608 bytes and then 392, the second record ending inside its text, and the loop
        // stops after it.
        TellRecord r;
        const std::size_t got = std::fread(&r, 1, sizeof r, f.get());
        if (got == 0)
            break;
        // A tail of 64 bytes or fewer ends within the name, so its id is empty and it is skipped.
        if (r.id[0] != 0)
            records.push_back(r);
        if (got < sizeof r)
            break;
    }
}

std::vector<std::string> TellHistory::Rows(std::string_view partnerId) const
{
    std::vector<std::string> rows;
    const std::vector<TellRecord> records = Load(partnerId);
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        rows.push_back(it->Row());
    return rows;
}

int TellHistory::RemoveAll() const
{
    int removed = 0;
    if (folder_.empty())
        return removed;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        std::error_code fileEc;
        if (entry.is_regular_file(fileEc) && entry.path().extension() == ".txt" &&
            std::filesystem::remove(entry.path(), fileEc))
            ++removed;
    }
    return removed;
}

}  // namespace kestrin
