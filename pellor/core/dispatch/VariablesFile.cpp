/*
 * Loads and saves a variable table as text lines, with the name up to the first blank and the
 * value after it. Load merges into the table it is given, while Save writes a complete new file
 * and puts it in place by renaming. Both pass over names that begin with an underscore.
 */
#include "pellor/core/dispatch/VariablesFile.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace pellor {

namespace {

// One line of any length, line break included; a NUL inside it ends its
// text there, and the next line is still a line of its own.
bool ReadLine(std::FILE* file, std::string& line)
{
    char* buffer = nullptr;
    std::size_t capacity = 0;
    const ssize_t length = ::getline(&buffer, &capacity, file);
    if (length >= 0)
        line.assign(buffer, std::strlen(buffer));
    // getline may have allocated the buffer even when it fails, so it is freed on both paths.
    std::free(buffer);
    return length >= 0;
}

bool IsInternal(const std::string& name)
{
    return !name.empty() && name[0] == '_';
}

} // namespace

bool VariablesFile::Load(Table& table, const std::string& path)
{
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file)
        return false;
    std::string line;
    while (ReadLine(file, line)) {
        // Trailing line breaks and blanks are cut, so "hp 10\r\n" becomes "hp 10"; a line of
        // nothing else becomes empty and is skipped below.
        const auto end = line.find_last_not_of("\r\n ");
        line.erase(end == std::string::npos ? 0 : end + 1);
        const auto blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        std::string name = line.substr(0, blank);
        if (IsInternal(name))
            continue;
        // The value may itself contain blanks. An entry already in the table is overwritten, so of
        // two lines with the same name the later wins.
        table[std::move(name)] = line.substr(blank + 1);
    }
    std::fclose(file);
    return true;
}

bool VariablesFile::Save(const Table& table, const std::string& path, std::string* error)
{
    // Beside the target, so the rename stays on one file system.
    const std::string temporary = path + ".tmp" + std::to_string(::getpid());
    // Reads errno for its message, so errno must still hold the failed call's code when this runs.
    auto fail = [&](const char* what) {
        if (error)
            *error = std::string(what) + ": " + std::strerror(errno);
        return false;
    };
    std::FILE* file = std::fopen(temporary.c_str(), "w");
    if (!file)
        return fail("open");
    bool written = true;
    for (const auto& [name, value] : table) {
        if (IsInternal(name))
            continue;
        if (std::fprintf(file, "%s %s\n", name.c_str(), value.c_str()) < 0) {
            written = false;
            break;
        }
    }
    // The data is forced to disk before the rename, so the new name is not given to a file whose
    // contents are still only in memory.
    if (std::fflush(file) != 0 || fsync(fileno(file)) != 0)
        written = false;
    // fclose and remove may change errno, so the write's code is kept for the message.
    const int savedErrno = errno;
    if (std::fclose(file) != 0 && written)
        return std::remove(temporary.c_str()), fail("close");
    if (!written) {
        std::remove(temporary.c_str());
        errno = savedErrno;
        return fail("write");
    }
    // On POSIX systems rename replaces the target in one step: a reader opens either the old file
    // or the complete new one.
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int renameErrno = errno;
        std::remove(temporary.c_str());
        errno = renameErrno;
        return fail("rename");
    }
    return true;
}

std::string VariablesFile::PathFor(const std::string& folder, const std::string& baseName)
{
    // The parts are joined as they are: folder "a/" and base name "b" give "a/varsb.txt".
    return folder + "vars" + baseName + ".txt";
}

}  // namespace pellor
