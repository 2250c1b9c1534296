/*
 * Splits in one pass, replacing what out held. Text after the last separator becomes a field only
 * if at least one byte is left there.
 */
#include "pellor/patterns/SplitString.h"

namespace pellor {

void SplitString(std::string_view text, std::vector<std::string>& out, char separator)
{
    out.clear();
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == separator) {
            out.emplace_back(text.substr(start, i - start));
            start = i + 1;
        } else if (i + 1 == text.size()) {
            out.emplace_back(text.substr(start));
        }
    }
}

}  // namespace pellor
