#pragma once
// printf-style formatting into a std::string; widths count bytes, as the
// game's GBK columns expect.
#include <string>

namespace pellor {

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pellor
