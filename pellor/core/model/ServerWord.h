#pragma once
// Words the server names things by (skill ids, ask topics) are pasted into
// commands that the interpreter runs. A word holding the interpreter's list
// separator or its expression brackets would change what the command does,
// so such a word is refused.
#include <string_view>

namespace pellor {

class ServerWord {
public:
    // True when the text holds none of ; [ ] { } (double-byte characters are
    // stepped over whole).
    static bool IsSafe(std::string_view text);
};

}  // namespace pellor
