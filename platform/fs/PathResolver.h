#pragma once
#include <string>
#include <string_view>

namespace platform {

// Turns the Windows-style relative names that game data uses ("GameData\Wnd\wnd.png")
// into paths on this file system under the program folder. Each component is matched
// without regard to ASCII letter case, as Windows would; names are GBK and the file
// system's names are UTF-8.
class PathResolver {
public:
    // Full path of an existing file or folder under base (the program folder when
    // empty), or "" when some component has no match. '\' and '/' both separate.
    // "..", "." and empty components are skipped, so nothing leaves base. A name
    // holding a NUL byte is refused ("").
    static std::string Resolve(std::string_view gbkName, const std::string& base = {});

    // The path a new file of that name would get: existing components matched as in
    // Resolve, the rest converted as written ("" for a name holding a NUL byte).
    static std::string ResolveForWrite(std::string_view gbkName, const std::string& base = {});

    // A name sent by the server may only name something inside its folder.
    static bool IsSafeServerName(std::string_view name);
};

}  // namespace platform
