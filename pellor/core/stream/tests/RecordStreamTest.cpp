/*
 * Checks the byte scrambling on its own and then the reassembly of records from chunks. Wire
 * builds what a server would send, a RecordStream is fed that text in pieces, and a Collector
 * gathers what is handed on for comparison with the original records. The later tests look at the
 * buffer limit, at how an oversized record is dropped, and at Reset. Nothing is shared between
 * tests but constants, as each makes its own stream and sink.
 */
#include "pellor/core/stream/RecordSink.h"
#include "pellor/core/stream/RecordStream.h"
#include "pellor/core/stream/ScrambleBuffer.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace pellor {

namespace {

// Not the real key: the tests need known table bytes.
constexpr ProtocolKey::Bytes kTable = {0x3A, 0x71, 0x5C, 0x2E, 0x6B, 0x13, 0x47, 0x58,
                                       0x24, 0x7D, 0x36, 0x4F, 0x1B, 0x62, 0x29};

// Keeps a copy of each record, because the text passed in lies in the stream's buffer. The string
// is built up to the first zero byte, so each record has to arrive ended by one.
struct Collector : RecordSink {
    void HandleRecord(char* text) override { records.emplace_back(text); }
    std::vector<std::string> records;
};

// Works on its own copy of the text and starts at table position 0 on each call, so records can be
// scrambled one by one and joined.
std::string Scrambled(std::string text)
{
    ScrambleBuffer(text.data(), text.size(), kTable);
    return text;
}

// What a server sends: each record scrambled from table position 0, ended by TAB.
std::string Wire(const std::vector<std::string>& records)
{
    std::string out;
    for (const auto& r : records)
        out += Scrambled(r + "\t");
    return out;
}

// The last chunk may be shorter than the others. The wire text must end in a TAB, or the check for
// held bytes fails, and chunk must not be 0, or the loop would not advance.
std::vector<std::string> FeedInChunks(const std::string& wire, std::size_t chunk)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    for (std::size_t i = 0; i < wire.size(); i += chunk) {
        std::size_t n = std::min(chunk, wire.size() - i);
        stream.Feed(wire.data() + i, static_cast<int32_t>(n));
    }
    EXPECT_EQ(stream.HeldBytes(), 0);
    return sink.records;
}

TEST(ScrambleBuffer, PositionsRestartAfterTab)
{
    std::string line = "abc\t\nuvw";
    ScrambleBuffer(line.data(), line.size(), kTable);
    // The LF after the TAB takes position 0 unchanged, so 'u' meets table[1], 0x71, and not 0x3A.
    std::string expected = {char('a' ^ 0x3A), char('b' ^ 0x71), char('c' ^ 0x5C), '\t', '\n',
                            char('u' ^ 0x71), char('v' ^ 0x5C), char('w' ^ 0x2E)};
    EXPECT_EQ(line, expected);
    // Blanks and LFs use up a position without changing; the table wraps after 15.
    std::string wrap(17, 'q');
    wrap[1] = ' ';
    ScrambleBuffer(wrap.data(), wrap.size(), kTable);
    EXPECT_EQ(wrap[1], ' ');
    EXPECT_EQ(static_cast<unsigned char>(wrap[2]), 'q' ^ 0x5C);
    EXPECT_EQ(static_cast<unsigned char>(wrap[15]), 'q' ^ 0x3A);
}

TEST(ScrambleBuffer, BytesThatWouldBecomeSpecialTravelUnchanged)
{
    // At position 0 the key is 0x3A: 0x33 would become TAB, 0x30 LF, 0x1A blank, 0x3A zero.
    for (unsigned char b : {0x33, 0x30, 0x1A, 0x3A}) {
        SCOPED_TRACE(int(b));
        std::string one(1, static_cast<char>(b));
        ScrambleBuffer(one.data(), 1, kTable);
        EXPECT_EQ(static_cast<unsigned char>(one[0]), b);
    }
    Collector sink;
    RecordStream stream(&sink, kTable);
    std::string wire = Scrambled("&C=3:0\t");
    stream.Feed(wire.data(), static_cast<int32_t>(wire.size()));
    ASSERT_EQ(sink.records.size(), 1u);
    EXPECT_EQ(sink.records[0], "&C=3:0");
}

// Between them these hold line feeds and runs of blanks inside a record, double-byte text, and a
// 3000-byte value that small chunks must piece together.
const std::vector<std::string> kSession = {
    "&C=10&I=1001&N=扬州城&D=这里是扬州城的中心。\n$HIY大街$COM",
    "&C=12&I=2002&N=店小二&T=一位笑眯眯的店小二",
    "&C=38&M=你获得了三百二十点经验、5点江湖声望！",
    "&C=20&V=a b  c\n\nd",
    "&C=11&I=-9223372036854775807&N=禱竇篰祙",
    std::string("&C=15&X=") + std::string(3000, 'x'),
    "&C=16",
};

TEST(RecordStream, SameRecordsWhateverTheChunks)
{
    // Noise before the first '&' and segments without one hand nothing on.
    std::string wire = Scrambled("junk\t") + "\t" + Wire(kSession) + Scrambled("no record here\t");
    // One byte at a time puts a boundary at every possible place, inside double-byte characters
    // too; the last size delivers everything in one call.
    for (std::size_t chunk : {std::size_t(1), std::size_t(7), wire.size()})
        EXPECT_EQ(FeedInChunks(wire, chunk), kSession) << "chunk " << chunk;
}

TEST(RecordStream, TextBeforeTheFirstAmpersandIsCut)
{
    // The two bytes cut off still use up table positions 0 and 1, so '&' is descrambled with
    // position 2.
    EXPECT_EQ(FeedInChunks(Scrambled("xy&C=1&A=2\t"), 3), std::vector<std::string>{"&C=1&A=2"});
}

TEST(RecordStream, RecordsOfOneChunkArriveInOrderWithinTheCall)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    std::string wire = Wire({"&C=1", "&C=2"}) + Scrambled("&C=3");
    EXPECT_EQ(stream.Feed(wire.data(), static_cast<int32_t>(wire.size())), 1);
    EXPECT_EQ(sink.records, (std::vector<std::string>{"&C=1", "&C=2"}));
    // "&C=3" has no TAB yet, so its 4 bytes wait; the lone TAB fed next completes it.
    EXPECT_EQ(stream.HeldBytes(), 4);
    EXPECT_EQ(stream.Feed("\t", 1), 1);
    EXPECT_EQ(sink.records.back(), "&C=3");
}

TEST(RecordStream, EmptyChunk)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    EXPECT_EQ(stream.Feed("", 0), 0);
    // A null pointer counts as an empty chunk even with a count of 5.
    EXPECT_EQ(stream.Feed(nullptr, 5), 0);
    EXPECT_TRUE(sink.records.empty());
}

struct SizeCase {
    int32_t recordBytes; // including the leading '&'
    bool delivered;
};

// googletest finds this by argument type and uses it to show the parameter of a failing case.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.recordBytes << " bytes"; }

class RecordLimit : public ::testing::TestWithParam<SizeCase> {};

TEST_P(RecordLimit, OversizedRecordIsDroppedAndTheStreamGoesOn)
{
    // recordBytes counts the '&', hence the minus 1.
    std::string big = "&" + std::string(GetParam().recordBytes - 1, 'b');
    std::string wire = Wire({"&C=1", big, "&C=2"});
    // 4096 divides kCapacity evenly and 1000 does not. The last size passes everything at once, at
    // least 40970 bytes, which is more than the buffer holds.
    for (std::size_t chunk : {std::size_t(1000), std::size_t(4096), wire.size()}) {
        SCOPED_TRACE("chunk " + std::to_string(chunk));
        Collector sink;
        RecordStream stream(&sink, kTable);
        for (std::size_t i = 0; i < wire.size(); i += chunk)
            stream.Feed(wire.data() + i, static_cast<int32_t>(std::min(chunk, wire.size() - i)));
        std::vector<std::string> expected = {"&C=1"};
        if (GetParam().delivered)
            expected.push_back(big);
        expected.push_back("&C=2");
        EXPECT_EQ(sink.records, expected) << "chunk " << chunk;
        EXPECT_EQ(stream.HeldBytes(), 0);
    }
}

// The TAB needs room too: 40959 bytes and a TAB fill the 40960 exactly, while a record of 40960
// bytes no longer fits.
INSTANTIATE_TEST_SUITE_P(Sizes, RecordLimit,
                         ::testing::Values(SizeCase{RecordStream::kCapacity - 1, true},
                                           SizeCase{RecordStream::kCapacity, false},
                                           SizeCase{RecordStream::kCapacity * 3, false}));

TEST(RecordStream, DropReportsAndKeepsBytesAfterTheTab)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    std::string filler(RecordStream::kCapacity, 'f');
    EXPECT_EQ(stream.Feed(filler.data(), static_cast<int32_t>(filler.size())), 0);
    // "tail" is the end of the oversized record and is dropped with its TAB. The call returns 0
    // for that, although it also hands on "&C=7"; the next call returns 1 again.
    std::string rest = "tail\t" + Scrambled("&C=7\t");
    EXPECT_EQ(stream.Feed(rest.data(), static_cast<int32_t>(rest.size())), 0);
    EXPECT_EQ(sink.records, std::vector<std::string>{"&C=7"});
    std::string next = Scrambled("&C=8\t");
    EXPECT_EQ(stream.Feed(next.data(), static_cast<int32_t>(next.size())), 1);
    EXPECT_EQ(sink.records.back(), "&C=8");
}

TEST(RecordStream, EmptyChunkDoesNotEndADrop)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    std::string filler(RecordStream::kCapacity, 'f');
    stream.Feed(filler.data(), static_cast<int32_t>(filler.size()));
    // If this call ended the drop, "&C=9" below would be handed on as a record.
    EXPECT_EQ(stream.Feed("", 0), 0);
    // The rest of the oversized record could pass for a record of its own.
    std::string rest = Scrambled("&C=9") + "\t" + Scrambled("&C=7\t");
    stream.Feed(rest.data(), static_cast<int32_t>(rest.size()));
    EXPECT_EQ(sink.records, std::vector<std::string>{"&C=7"});
}

TEST(RecordStream, FullBufferChunkAfterAChunkEndingInTab)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    std::string first = Wire({"&C=1"});
    stream.Feed(first.data(), static_cast<int32_t>(first.size()));
    // '&', 40958 letters and the TAB come to 40960 bytes. They fit only if the first record,
    // already handed on, no longer takes up room.
    std::string whole = Wire({"&" + std::string(RecordStream::kCapacity - 2, 'w')});
    ASSERT_EQ(whole.size(), static_cast<std::size_t>(RecordStream::kCapacity));
    EXPECT_EQ(stream.Feed(whole.data(), static_cast<int32_t>(whole.size())), 1);
    EXPECT_EQ(sink.records.size(), 2u);
}

TEST(RecordStream, ResetForgetsAPartialRecord)
{
    Collector sink;
    RecordStream stream(&sink, kTable);
    std::string partial = Scrambled("&C=1&N=half");
    stream.Feed(partial.data(), static_cast<int32_t>(partial.size()));
    // Without this the held half record would run together with "&C=2".
    stream.Reset();
    EXPECT_EQ(stream.HeldBytes(), 0);
    std::string wire = Wire({"&C=2"});
    stream.Feed(wire.data(), static_cast<int32_t>(wire.size()));
    EXPECT_EQ(sink.records, std::vector<std::string>{"&C=2"});
}

} // namespace

}  // namespace pellor
