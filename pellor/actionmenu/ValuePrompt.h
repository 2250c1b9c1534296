#pragma once
// The modal question for a value before a command is sent.
#include <string>

namespace pellor {

class ValuePrompt {
public:
    struct Answer {
        bool ok = false;  // ended with 确定 or 全部
        int result = 0;   // 1 确定, 2 全部
        std::string text; // what was typed
    };
    virtual ~ValuePrompt() = default;
    // mode "$1": a number, with 全部; "$2": a text, without it.
    virtual Answer Ask(const std::string& mode, const std::string& caption) = 0;
};

}  // namespace pellor
