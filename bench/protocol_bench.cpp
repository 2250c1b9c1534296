// Receive path of the game connection: framing, descrambling and parsing a
// stream of typical records.
#include <cstring>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/connection/LineScrambler.h"
#include "kestrin/session/connection/RecordFramer.h"
#include "kestrin/session/model/ValueTree.h"

using namespace kestrin;

namespace {

// About 60 bytes each, the mix of a busy room.
const char* const kRecords[] = {
    "&C=11&i=100234&n=\xCA\xD8\xCE\xC0&d=guard&x=12&y=7&s=1&u=0",
    "&C=23&i=100234&t=hp&v=850&m=1200&a=3&b=0",
    "&C=22&a=100234&b=100876&k=3&d=125&h=0&e=12&f=1",
    "&C=19&M=\xC4\xE3\xBA\xC3\xA3\xAC\xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD\xBD\xAD\xBA\xFE&c=1",
    "&C=17&i=100876&n=\xBF\xCD\xC8\xCB&w=60&l=35&g=1&r=2",
};

struct Stream {
    std::string wire;      // scrambled records, each with its TAB
    std::size_t records = 0;
    std::size_t payload = 0; // record bytes without TABs
};

// Repeats the five records until the wire text holds at least the requested bytes. The size is
// tested between rounds, so the stream consists of whole rounds and may run over by less than one.
Stream MakeStream(bool graphic, std::size_t bytes)
{
    LineScrambler s(ProtocolKey::Default());
    Stream out;
    while (out.wire.size() < bytes) {
        for (const char* r : kRecords) {
            // The scrambler writes in place, so it gets a copy of the constant. The TAB is added
            // afterwards and stays unscrambled, as the separator between records.
            std::string rec = r;
            if (graphic)
                s.Graphic(rec.data());
            else
                s.Standard(rec.data());
            out.wire += rec;
            out.wire += '\t';
            out.payload += rec.size();
            ++out.records;
        }
    }
    return out;
}

void BM_Descramble(benchmark::State& state)
{
    LineScrambler s(ProtocolKey::Default());
    std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    // Fills the buffer with the printable characters from '!' (33) to 'z' (122).
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('!' + i % 90);
    for (auto _ : state) {
        // Each pass works on the output of the one before; refilling the buffer here would be
        // timed as well.
        s.StandardBytes(text.data(), text.size());
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// 60 bytes is about one record, 4095 is the longest text that a 4096-byte slot holds beside its
// terminator, and the last is 1 MiB.
BENCHMARK(BM_Descramble)->Arg(60)->Arg(4095)->Arg(1 << 20);

void BM_Frame(benchmark::State& state)
{
    Stream st = MakeStream(false, 1 << 20);
    RecordFramer framer;
    // Reset once, before the first Feed. The stream ends with a TAB, so an iteration leaves no
    // half record behind for the next.
    framer.Reset();
    std::size_t seen = 0;
    for (auto _ : state) {
        // The 1024-byte steps ignore record boundaries, so the framer has to carry a record from
        // one Feed to the next. The last step takes whatever remains.
        for (std::size_t off = 0; off < st.wire.size(); off += 1024) {
            std::size_t n = std::min<std::size_t>(1024, st.wire.size() - off);
            // Summing the lengths gives the callback a result that has to be kept.
            framer.Feed(st.wire.data() + off, n, [&](const char*, int c) { seen += static_cast<std::size_t>(c); });
        }
    }
    benchmark::DoNotOptimize(seen);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * st.wire.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * st.records));
}
BENCHMARK(BM_Frame);

void BM_Parse(benchmark::State& state)
{
    ValueTree tree;
    std::size_t i = 0, bytes = 0;
    for (auto _ : state) {
        // The 5 is the number of entries in kRecords and has to change with it. These records are
        // parsed unscrambled, and one tree is reused throughout.
        const char* r = kRecords[i++ % 5];
        benchmark::DoNotOptimize(GameConnection::ParseMessage(r, tree));
        bytes += std::strlen(r);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(BM_Parse);

// The whole receive path on one core: 1024-byte receives framed into slot
// copies, each descrambled in place and parsed into the message tree.
void BM_BytesToTree(benchmark::State& state)
{
    // Picks the scrambling for both sides: MakeStream applies it to the records, and the same call
    // on the slot turns them back.
    const bool graphic = state.range(0) != 0;
    Stream st = MakeStream(graphic, 1 << 20);
    LineScrambler s(ProtocolKey::Default());
    RecordFramer framer;
    framer.Reset();
    ValueTree tree;
    // Holds one record and its terminator, so a record may have at most 4095 bytes; those of the
    // stream are far shorter.
    char slot[4096];
    std::size_t parsed = 0;
    for (auto _ : state) {
        for (std::size_t off = 0; off < st.wire.size(); off += 1024) {
            std::size_t n = std::min<std::size_t>(1024, st.wire.size() - off);
            framer.Feed(st.wire.data() + off, n, [&](const char* rec, int c) {
                // The framer hands out const bytes with a length, while descrambling writes in
                // place and takes no length, hence the copy and the terminator after it.
                std::memcpy(slot, rec, static_cast<std::size_t>(c));
                slot[c] = '\0';
                if (graphic)
                    s.Graphic(slot);
                else
                    s.Standard(slot);
                parsed += GameConnection::ParseMessage(slot, tree);
            });
        }
    }
    benchmark::DoNotOptimize(parsed);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * st.wire.size()));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * st.records));
}
// 0 runs the Standard scrambling, 1 the Graphic one.
BENCHMARK(BM_BytesToTree)->Arg(0)->Arg(1);

} // namespace

BENCHMARK_MAIN();
