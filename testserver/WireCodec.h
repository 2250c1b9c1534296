#pragma once
// The server's side of the wire: records out, lines in.
#include "platform/net/ProtocolKey.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace testserver {
using namespace ::platform;

class WireCodec {
public:
    WireCodec(const ProtocolKey& key, bool graphic);

    // XOR with the key from index 0; blank and line feed (and TAB in the
    // graphic mode) stay, as does any byte whose result would be TAB, line
    // feed, blank or NUL. The same call undoes it.
    std::string Scramble(std::string_view text) const;
    // Scrambled record followed by its TAB.
    std::string FrameRecord(std::string_view record) const { return Scramble(record) + '\t'; }

    bool Graphic() const { return graphic_; }

private:
    ProtocolKey::Bytes key_{};
    bool graphic_ = false;
};

}  // namespace testserver
