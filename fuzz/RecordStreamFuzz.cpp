// The text client's receive stream: scrambled chunks reassembled into
// records, each descrambled and parsed; now and then the link starts anew.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/stream/RecordSink.h"
#include "pellor/core/stream/RecordStream.h"
#include "platform/net/ProtocolKey.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

using namespace platform;

using namespace pellor;

namespace {
// Checks each record as the stream hands it over, then parses it. A TAB left inside would mean
// that two records were joined.
class ParsingSink : public RecordSink {
public:
    void HandleRecord(char* text) override
    {
        const std::size_t n = std::strlen(text);
        FuzzCheck(n < RecordStream::kCapacity && !std::memchr(text, '\t', n), "a record is one record");
        ServerRecord record;
        record.SetText(text);
        record.ParseKind();
        record.GetValue("M");
    }
};
} // namespace

// The first line of the input holds the cut bytes, used in turn and over again; the rest is the
// stream.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string cuts = in.TakeUntil('\n');
    const std::string stream = in.Rest();
    static const ProtocolKey key = ProtocolKey::Default();
    ParsingSink sink;
    RecordStream records(&sink, key.Standard());
    std::size_t pos = 0, cut = 0;
    while (pos < stream.size()) {
        const uint8_t c = cuts.empty() ? 0 : static_cast<uint8_t>(cuts[cut++ % cuts.size()]);
        // The reset falls between two pieces, so it can strike in the middle of a record.
        if (c == 0xFF)
            records.Reset();
        // Cut byte 0 gives 1 byte, 3 gives 184 and 0xFF gives 15556. The 1 keeps the loop moving.
        std::size_t n = cuts.empty() ? stream.size() : 1 + static_cast<std::size_t>(c) * 61;
        n = std::min(n, stream.size() - pos);
        // A block of exactly n bytes, so a read past the piece leaves the allocation.
        std::unique_ptr<char[]> piece(new char[n]);
        std::memcpy(piece.get(), stream.data() + pos, n);
        records.Feed(piece.get(), static_cast<int32_t>(n));
        pos += n;
    }
    FuzzCheck(records.HeldBytes() >= 0 && records.HeldBytes() <= RecordStream::kCapacity, "held bytes fit");
    return 0;
}
