#pragma once
// The byte-wise XOR of records and lines, in the standard and the graphic
// mode. Applying a mode twice gives the text back (TAB aside), so the same
// routine scrambles and descrambles.
#include <cstddef>
#include <cstdint>

#include "platform/net/ProtocolKey.h"

namespace kestrin {
using namespace ::platform;

class LineScrambler {
public:
    explicit LineScrambler(const ProtocolKey& key = ProtocolKey::Default());
    void SetKey(const ProtocolKey& key);

    // In place over a NUL-ended buffer; returns its length.
    std::size_t Standard(char* buffer) const { return Apply(buffer, standard_); }
    std::size_t Graphic(char* buffer) const { return Apply(buffer, graphic_); }
    // In place over len bytes that hold no NUL.
    void StandardBytes(char* data, std::size_t len) const { ApplyBytes(data, len, standard_); }
    void GraphicBytes(char* data, std::size_t len) const { ApplyBytes(data, len, graphic_); }

private:
    static constexpr int kKeyLength = ProtocolKey::kLength;
    // The key repeated over a span that is a multiple of both the key length
    // and a vector width, so a block can be worked without index arithmetic.
    static constexpr int kSpan = kKeyLength * 16;
    struct Mode {
        uint8_t keyStream[kSpan];
        bool tabStays;
    };

    static void Build(Mode& mode, const ProtocolKey::Bytes& key, bool tabStays);
    static std::size_t Apply(char* buffer, const Mode& mode);
    static void ApplyBytes(char* data, std::size_t len, const Mode& mode);

    Mode standard_;
    Mode graphic_;
};

}  // namespace kestrin
