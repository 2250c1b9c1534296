#pragma once
#include "platform/net/ProtocolKey.h"

#include <cstddef>

namespace pellor {
using namespace ::platform;

// The protocol's byte rule, the same both ways: a byte is XORed with the
// table byte unless the result would be a TAB, an LF, a blank or zero.
inline unsigned char ScrambleByte(unsigned char b, unsigned char key)
{
    unsigned char x = b ^ key;
    return (x == '\t' || x == '\n' || x == ' ' || x == 0) ? b : x;
}

// Scrambles a line (with its TAB and LF) in place; TAB, LF and blank bytes
// stay, and each TAB starts the table again. Keeps no state.
int ScrambleBuffer(char* buffer, std::size_t length, const ProtocolKey::Bytes& table);

}  // namespace pellor
