#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

// Fields between separator bytes: "a;;b" gives a, "" and b; "a;" gives a
// only; ";" gives one empty field; "" gives none. The separators used
// (';', ',' and ':') never occur inside a double-byte GBK character.
void SplitString(std::string_view text, std::vector<std::string>& out, char separator);

}  // namespace pellor
