#pragma once
// The user's editor for a file: $VISUAL, else $EDITOR, else xdg-open. The
// variable's words become the program and its first arguments (no shell
// reads them) and the path is always one argument of its own.
#include <string>
#include <vector>

namespace platform {

class EditorCommand {
public:
    // Program first; never empty.
    static std::vector<std::string> For(const std::string& path);
};

}  // namespace platform
