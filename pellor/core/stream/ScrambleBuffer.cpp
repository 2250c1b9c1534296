/*
 * XORs a buffer in place against the key table; a second run restores text that holds no zero
 * bytes.
 */
#include "pellor/core/stream/ScrambleBuffer.h"

namespace pellor {

int ScrambleBuffer(char* buffer, std::size_t length, const ProtocolKey::Bytes& table)
{
    int p = 0;
    bool afterTab = false;
    for (std::size_t i = 0; i < length; ++i, ++p) {
        // The byte after a TAB, usually an LF, takes position 0, so the next uses table[1].
        if (p == ProtocolKey::kLength || afterTab)
            p = 0;
        afterTab = false;
        char c = buffer[i];
        if (c == '\t')
            afterTab = true;
        else if (c != '\n' && c != ' ')
            buffer[i] = static_cast<char>(ScrambleByte(static_cast<unsigned char>(c), table[p]));
    }
    return 0;
}

}  // namespace pellor
