// The TAB framer fed the stream in pieces of every size, checked against the
// plain rule: each TAB-ended record shorter than the buffer, not empty and
// not starting with NUL comes out once, in order, whatever the pieces.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "kestrin/session/connection/RecordFramer.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string cuts = in.TakeUntil('\n');
    const std::string stream = in.Rest();

    std::vector<std::string> expected;
    for (std::size_t start = 0, tab; (tab = stream.find('\t', start)) != std::string::npos; start = tab + 1) {
        std::string record = stream.substr(start, tab - start);
        if (!record.empty() && record[0] != '\0' && record.size() < RecordFramer::kBufferSize)
            expected.push_back(record);
    }

    auto framer = std::make_unique<RecordFramer>();
    std::vector<std::string> got;
    std::size_t pos = 0, cut = 0;
    while (pos < stream.size()) {
        std::size_t n = cuts.empty() ? stream.size() : 1 + static_cast<uint8_t>(cuts[cut++ % cuts.size()]) * 17;
        n = std::min(n, stream.size() - pos);
        // A copy of its own, so a read past the piece is seen.
        std::unique_ptr<char[]> piece(new char[n]);
        std::memcpy(piece.get(), stream.data() + pos, n);
        framer->Feed(piece.get(), n, [&](const char* record, int count) { got.emplace_back(record, count); });
        pos += n;
    }
    FuzzCheck(got == expected, "the records are those of the whole stream");
    return 0;
}
