#pragma once
#include <string>
#include <string_view>

namespace pellor {

// A hot key's name in a script ("F5", "NUM3", "←", "A", or a code) as its
// virtual-key code in decimal; a name it does not know comes back upper-cased.
std::string ParseKeyName(std::string_view name);

}  // namespace pellor
