#pragma once
#include <string>
#include <string_view>

namespace platform {

// Case folding of names in GBK text: only ASCII letters fold, and a trail
// byte of a double-byte character never does, so a GBK name keeps its bytes.
class AsciiFold {
public:
    static std::string Lower(std::string_view text);
    static bool Equal(std::string_view a, std::string_view b);
};

}  // namespace platform
