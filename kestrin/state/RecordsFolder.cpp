/*
 * Holds the records folder path and deletes text files below a given folder.
 */
#include "kestrin/state/RecordsFolder.h"

#include <filesystem>

namespace kestrin {

char RecordsFolder[kRecordsFolderSize] = {};

int DeleteTxtFiles(const std::string& folder)
{
    namespace fs = std::filesystem;
    int deleted = 0;
    std::error_code ec;
    // Links are not followed, so nothing outside the folder is touched.
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        // is_regular_file looks through a link to its target, so links need their own test.
        if (!it->is_regular_file(ec) || it->is_symlink(ec))
            continue;
        std::string name = it->path().filename().string();
        if (name.size() < 4)
            continue;
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        if (ext == ".txt" && fs::remove(it->path(), ec))
            ++deleted;
    }
    return deleted;
}

}  // namespace kestrin
