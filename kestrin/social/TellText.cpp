/*
 * Flattens a typed message of several lines into one line of limited length.
 */
#include "kestrin/social/TellText.h"

#include "platform/text/TextCodec.h"

namespace kestrin {
using namespace ::platform;

std::string TellText::Join(std::string_view typed)
{
    std::string joined;
    std::size_t start = 0;
    while (start <= typed.size()) {
        std::size_t end = typed.find_first_of("\r\n", start);
        if (end == std::string_view::npos)
            end = typed.size();
        const std::string_view line = typed.substr(start, end - start);
        // CR and LF each end a line, so "a", CR, LF, "b" has an empty line in the middle, which is
        // dropped, and becomes "a  b  ".
        if (!line.empty() && static_cast<unsigned char>(line[0]) != 0xFD) {
            joined.append(line);
            joined.append("  ");
        }
        start = end + 1;
    }
    return TextCodec::Cut(joined, kTextMax);
}

}  // namespace kestrin
