#include "platform/fs/PathResolver.h"

#include "platform/fs/ProgramFolder.h"
#include "platform/text/TextCodec.h"

#include <dirent.h>
#include <sys/stat.h>
#include <strings.h>
#include <vector>

namespace platform {

namespace {

// A lead byte takes the next byte only when that can end a GBK character, so a
// '/' after a stray lead byte still separates and never hides inside a name.
bool StartsPair(std::string_view name, std::size_t i)
{
    return TextCodec::CharLength(name, i) == 2;
}

std::vector<std::string> SplitComponents(std::string_view name)
{
    std::vector<std::string> parts;
    std::string cur;
    auto flush = [&] {
        if (!cur.empty() && cur != "." && cur != "..")
            parts.push_back(TextCodec::GbkToUtf8(cur));
        cur.clear();
    };
    // Separators are ASCII, but a GBK trail byte may be 0x5C ('\').
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (StartsPair(name, i)) {
            cur += name[i];
            cur += name[++i];
        } else if (c == '\\' || c == '/') {
            flush();
        } else {
            cur += name[i];
        }
    }
    flush();
    return parts;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// Name of the entry of dir that equals part without regard to ASCII case; an exact
// match wins so that case-distinct siblings stay reachable.
std::string MatchEntry(const std::string& dir, const std::string& part)
{
    if (Exists(dir + "/" + part))
        return part;
    DIR* d = ::opendir(dir.c_str());
    if (!d)
        return {};
    std::string found;
    while (dirent* e = ::readdir(d)) {
        if (::strcasecmp(e->d_name, part.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(d);
    return found;
}

std::string Walk(std::string_view gbkName, const std::string& base, bool forWrite)
{
    // The file system would end the name at the NUL and so reach another file.
    if (gbkName.find('\0') != std::string_view::npos)
        return {};
    std::string path = base.empty() ? ProgramFolder::Path() : base;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::vector<std::string> parts = SplitComponents(gbkName);
    if (parts.empty())
        return {};
    bool missing = false;
    for (const std::string& part : parts) {
        std::string entry = missing ? std::string() : MatchEntry(path, part);
        if (entry.empty()) {
            if (!forWrite)
                return {};
            missing = true;
            entry = part;
        }
        path += '/';
        path += entry;
    }
    return path;
}

} // namespace

std::string PathResolver::Resolve(std::string_view gbkName, const std::string& base)
{
    return Walk(gbkName, base, false);
}

std::string PathResolver::ResolveForWrite(std::string_view gbkName, const std::string& base)
{
    return Walk(gbkName, base, true);
}

bool PathResolver::IsSafeServerName(std::string_view name)
{
    if (name.empty() || name.find("..") != std::string_view::npos)
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (StartsPair(name, i)) {
            ++i;
            continue;
        }
        if (c == '/' || c == '\\' || c == ':' || c == 0)
            return false;
    }
    return true;
}

}  // namespace platform
