/*
 * Scrambles text in place by XOR with a repeating key, in two modes that differ in key and in how
 * a tab is treated. SetKey must have expanded the keys before text passes through. The text keeps
 * its length, and a second pass in the same mode restores each byte other than a tab.
 */
#include "LineScrambler.h"

#include <cstring>

LineScrambler::LineScrambler(const ProtocolKey& key)
{
    SetKey(key);
}

void LineScrambler::SetKey(const ProtocolKey& key)
{
    Build(standard_, key.Standard(), false);
    Build(graphic_, key.GraphicKey(), true);
}

void LineScrambler::Build(Mode& mode, const ProtocolKey::Bytes& key, bool tabStays)
{
    for (int i = 0; i < kSpan; ++i)
        mode.keyStream[i] = key[i % kKeyLength];
    mode.tabStays = tabStays;
}

namespace {

inline bool Special(uint8_t b)
{
    return b == '\t' || b == '\n' || b == ' ' || b == 0;
}

// One block with the key stream aligned to its start; written so the
// compiler can vectorise it.
template <bool TabStays>
__attribute__((optimize("O3"))) void Block(uint8_t* p, const uint8_t* key, std::size_t n)
{
    for (std::size_t j = 0; j < n; ++j) {
        uint8_t b = p[j];
        uint8_t x = static_cast<uint8_t>(b ^ key[j]);
        // A byte whose result would be a separator or zero stays as it is, so no false line end
        // appears. With key byte 0x41, 'b' (0x62) becomes '#' (0x23), but 'a' (0x61) would become
        // a space and is kept.
        bool keep = b == ' ' || b == '\n' || (TabStays && b == '\t') || Special(x);
        p[j] = keep ? b : x;
    }
}

template <bool TabStays>
void Run(uint8_t* p, std::size_t len, const uint8_t* keyStream, std::size_t span)
{
    while (len >= span) {
        Block<TabStays>(p, keyStream, span);
        p += span;
        len -= span;
    }
    Block<TabStays>(p, keyStream, len);
}

} // namespace

void LineScrambler::ApplyBytes(char* data, std::size_t len, const Mode& mode)
{
    auto* p = reinterpret_cast<uint8_t*>(data);
    if (mode.tabStays)
        Run<true>(p, len, mode.keyStream, kSpan);
    else
        Run<false>(p, len, mode.keyStream, kSpan);
}

std::size_t LineScrambler::Apply(char* buffer, const Mode& mode)
{
    if (!buffer)
        return 0;
    std::size_t len = std::strlen(buffer);
    ApplyBytes(buffer, len, mode);
    return len;
}
