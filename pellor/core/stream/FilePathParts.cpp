/*
 * Normalises a path to '/' and strips its outer quotes, then cuts it at the last '/' and the name
 * at its last dot, replacing all earlier results.
 */
#include "pellor/core/stream/FilePathParts.h"

#include "platform/text/TextCodec.h"

namespace pellor {
using namespace ::platform;

void FilePathParts::Split(std::string_view path)
{
    std::string full(path);
    // A '\' may be the trail byte of a GBK character; only real ones separate.
    for (std::size_t i = TextCodec::FindAscii(full, '\\'); i != std::string::npos;
         i = TextCodec::FindAscii(full, '\\', i + 1))
        full[i] = '/';
    std::size_t b = full.find_first_not_of('"');
    std::size_t e = full.find_last_not_of('"');
    // A path that is empty or nothing but quotes becomes empty; inner quotes stay.
    FullPath_ = b == std::string::npos ? std::string() : full.substr(b, e - b + 1);

    std::size_t slash = FullPath_.rfind('/');
    if (slash == std::string::npos) {
        FileName_ = FullPath_;
        Folder_.clear();
    } else {
        FileName_ = FullPath_.substr(slash + 1);
        Folder_ = FullPath_.substr(0, slash + 1);
    }
    // "a.tar.gz" gives the base name "a.tar".
    std::size_t dot = FileName_.rfind('.');
    BaseName_ = dot == std::string::npos ? FileName_ : FileName_.substr(0, dot);
}

}  // namespace pellor
