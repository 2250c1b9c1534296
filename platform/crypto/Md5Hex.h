#pragma once
#include <string>
#include <string_view>

namespace platform {

// Upper-case hexadecimal MD5 digest of the text's bytes (32 characters).
std::string Md5Hex(std::string_view text);

}  // namespace platform
