#pragma once
#include "platform/net/ProtocolKey.h"

#include <cstdint>
#include <vector>

namespace pellor {
using namespace ::platform;

class RecordSink;

// Reassembles the server's TAB-ended records from received chunks,
// descrambles each complete one in place and hands it on at once.
// A record that does not fit the buffer is dropped through its TAB and the
// stream goes on with the next one.
class RecordStream {
public:
    static constexpr int32_t kCapacity = 40960;

    RecordStream(RecordSink* owner, const ProtocolKey::Bytes& table);
    virtual ~RecordStream() = default;

    // 0 when the chunk was empty or bytes of an oversized record were
    // dropped, 1 otherwise. Records are handed on before it returns.
    int Feed(const char* bytes, int32_t count);
    // Forgets everything held: a new connection starts on a record boundary.
    void Reset();

    int32_t HeldBytes() const { return Held; }

private:
    void HandOn(int32_t lastTab);

    RecordSink* Owner;
    std::vector<char> Buffer;
    char* ReadPos;
    char* WritePos;
    int32_t Held = 0;
    int32_t TablePos = 0;
    bool Skipping = false; // dropping an oversized record up to its TAB
    ProtocolKey::Bytes Table;
};

}  // namespace pellor
