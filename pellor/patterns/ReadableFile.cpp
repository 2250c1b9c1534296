/*
 * Answers from stat and access without opening the path, so a FIFO cannot block it; a failed call
 * gives false.
 */
#include "pellor/patterns/ReadableFile.h"

#include <sys/stat.h>
#include <unistd.h>

namespace pellor {

bool ReadableFile(const std::string& fsPath)
{
    struct stat info {};
    return !fsPath.empty() && ::stat(fsPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::access(fsPath.c_str(), R_OK) == 0;
}

}  // namespace pellor
