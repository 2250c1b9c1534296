#pragma once
// printf-style formatting into a std::string; widths count bytes, as the
// game's GBK columns expect.
#include <string>

std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));
