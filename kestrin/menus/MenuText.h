#pragma once
// printf-style formatting of menu labels and commands into std::string,
// never cut.
#include <cstdio>
#include <string>

namespace kestrin {

class MenuText {
public:
    template <typename... Args>
    static std::string Format(const char* format, Args... args)
    {
        int n = std::snprintf(nullptr, 0, format, args...);
        if (n <= 0)
            return {};
        std::string out(static_cast<std::size_t>(n) + 1, '\0');
        std::snprintf(out.data(), out.size(), format, args...);
        out.resize(static_cast<std::size_t>(n));
        return out;
    }
};

}  // namespace kestrin
