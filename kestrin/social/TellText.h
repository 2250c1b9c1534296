#pragma once
#include <string>
#include <string_view>

namespace kestrin {

// The text of a typed private message as it is sent: its lines each
// followed by two blanks (empty lines and lines starting with 0xFD dropped),
// cut at 480 bytes.
class TellText {
public:
    static constexpr std::size_t kTextMax = 480;
    static std::string Join(std::string_view typed);
};

}  // namespace kestrin
