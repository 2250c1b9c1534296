/*
 * Scrambles and descrambles text in place by XOR with a repeating key, without letting the XOR
 * create a space, line feed, TAB or NUL that would break up a line or record. SetKey lays out one
 * key stream per mode, Apply measures a NUL-ended buffer, and Run and Block work through it
 * sixteen bytes at a time, with One for the rest.
 */
#include "kestrin/session/connection/LineScrambler.h"

#include <cstring>

namespace kestrin {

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

using V16 = uint8_t __attribute__((vector_size(16)));

inline bool Special(uint8_t b)
{
    return b == '\t' || b == '\n' || b == ' ' || b == 0;
}

template <bool TabStays>
inline uint8_t One(uint8_t b, uint8_t k)
{
    // A byte stays as it is when its XOR would be special: 'A' (0x41) under key byte 0x61 would
    // give 0x20, a space, so 'A' is kept, and a second pass keeps it again.
    uint8_t x = static_cast<uint8_t>(b ^ k);
    bool keep = b == ' ' || b == '\n' || (TabStays && b == '\t') || Special(x);
    return keep ? b : x;
}

// Sixteen bytes at once with the same rule as One.
template <bool TabStays>
inline V16 Sixteen(V16 b, V16 k)
{
    V16 x = b ^ k;
    // Each comparison gives 0xFF or 0 per byte, so keep is a mask that picks b or x.
    V16 keep = (V16)((b == ' ') | (b == '\n') | (x == '\t') | (x == '\n') | (x == ' ') | (x == 0));
    if (TabStays)
        keep |= (V16)(b == '\t');
    return (b & keep) | (x & ~keep);
}

// The key stream is aligned to the start of p and holds at least n bytes.
template <bool TabStays>
void Block(uint8_t* p, const uint8_t* key, std::size_t n)
{
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        V16 b, k;
        std::memcpy(&b, p + j, 16);
        std::memcpy(&k, key + j, 16);
        b = Sixteen<TabStays>(b, k);
        std::memcpy(p + j, &b, 16);
    }
    for (; j < n; ++j)
        p[j] = One<TabStays>(p[j], key[j]);
}

template <bool TabStays>
void Run(uint8_t* p, std::size_t len, const uint8_t* keyStream, std::size_t span)
{
    // The stream can start anew for each span because kSpan is a multiple of the key length.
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

}  // namespace kestrin
