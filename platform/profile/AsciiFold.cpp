/*
 * Folds capitals on a copy, moving by whole characters, and compares names through their folded
 * copies.
 */
#include "platform/profile/AsciiFold.h"

#include "platform/text/TextCodec.h"

namespace platform {

std::string AsciiFold::Lower(std::string_view text)
{
    std::string out(text);
    // The step passes over trail bytes, and a lead byte lies above 'Z', so double-byte characters
    // stay whole.
    for (std::size_t i = 0; i < out.size(); i += TextCodec::CharLength(out, i)) {
        const unsigned char b = static_cast<unsigned char>(out[i]);
        if (b >= 'A' && b <= 'Z')
            out[i] = static_cast<char>(b + 0x20);
    }
    return out;
}

bool AsciiFold::Equal(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && Lower(a) == Lower(b);
}

}  // namespace platform
