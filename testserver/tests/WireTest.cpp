/*
 * Checks the byte format of the wire without a socket: WireCodec frames records for the client,
 * and LineReader cuts client bytes into descrambled lines. ClientSide plays the other end, so each
 * direction is compared with a counterpart and not with itself. Table-driven cases cover bytes
 * that collide with the delimiters, lines around the length limit and input that arrives in
 * pieces.
 */
#include "testserver/tests/ClientSide.h"
#include "testserver/LineReader.h"
#include "testserver/WireCodec.h"

#include <gtest/gtest.h>

namespace testserver {

namespace {

const ProtocolKey kKey = ProtocolKey::Default();

struct RecordCase {
    const char* name;
    std::string record;
};

// Scrambling is an XOR with the key byte at the same position, so applying that key byte to the
// wanted result gives the input byte. The index must be the byte's position in the finished
// record.
std::string ByteThatScramblesTo(unsigned char result, int index)
{
    return std::string(1, static_cast<char>(result ^ kKey.Standard()[index]));
}

class RecordRoundTrip : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordRoundTrip, ClientDescramblesWhatTheServerFrames)
{
    const std::string& record = GetParam().record;
    for (bool graphic : {false, true}) {
        SCOPED_TRACE((graphic ? "graphic" : "standard"));
        WireCodec codec(kKey, graphic);
        std::string wire = codec.FrameRecord(record);
        // Scrambling keeps the length; the one extra byte is the closing TAB.
        ASSERT_EQ(wire.size(), record.size() + 1);
        EXPECT_EQ(wire.back(), '\t');
        std::string body = wire.substr(0, wire.size() - 1);
        EXPECT_EQ(body.find('\t'), std::string::npos) << "a TAB inside the record would cut it";
        auto key = graphic ? kKey.GraphicKey() : kKey.Standard();
        EXPECT_EQ(ClientSide::Scramble(body, key, graphic), record) << (graphic ? "graphic" : "standard");
    }
}

// The index given to ByteThatScramblesTo equals the length of the text before it: "&C=19&M" has 7
// bytes, "&C" 2 and "&" 1. The bytes are worked out for the standard key, where a plain XOR would
// give TAB, NUL or blank; the record must still come back whole.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordRoundTrip,
    ::testing::Values(RecordCase{"Ascii", "&C=19&M=hello world"},
                      RecordCase{"Gbk", "&C=31&M=你好&n=客人&i=kr"},
                      RecordCase{"LongerThanKey", "&C=10&R=1001&N=村口&I=cunkou&F=0&D=这里是村口"},
                      RecordCase{"WouldBecomeTab", "&C=19&M" + ByteThatScramblesTo(0x09, 7) + "x"},
                      RecordCase{"WouldBecomeNul", "&C" + ByteThatScramblesTo(0, 2) + "=1"},
                      RecordCase{"WouldBecomeBlank", "&" + ByteThatScramblesTo(' ', 1) + "=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WireCodec, KeyIndexRunsOverBlanksAndModesUseTheirOwnKey)
{
    WireCodec standard(kKey, false);
    std::string out = standard.Scramble("a b");
    EXPECT_EQ(out[1], ' ');
    // A blank passes through unchanged but still uses up a key byte, so 'b' is scrambled with key
    // byte 2, not 1.
    EXPECT_EQ(static_cast<unsigned char>(out[2]), 'b' ^ kKey.Standard()[2]);

    WireCodec graphic(kKey, true);
    std::string g = graphic.Scramble("abc");
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(testing::Message() << "byte " << i);
        EXPECT_EQ(static_cast<unsigned char>(g[i]), ("abc"[i]) ^ kKey.GraphicKey()[i]);
    }
    EXPECT_NE(g, standard.Scramble("abc"));
}

struct LineCase {
    const char* name;
    std::string wire;
    std::vector<std::string> lines;
};

std::vector<LineCase> LineCases()
{
    // A variable named std does not get in the way of std::string below: the name before :: is
    // looked up among namespaces and types only.
    auto std = kKey.Standard();
    auto scr = [&](const std::string& s) { return ClientSide::Scramble(s, std, false); };
    // The two trailing blanks belong to the line, and the expected text keeps them.
    std::string login = "login 127.0.0.1 WG2.06 guest secret  \n";
    // TAB and newline both end a line, and an empty piece between them yields nothing. The length
    // cases sit on both sides of the limit: kMaxLine bytes are kept, kMaxLine + 1 are dropped
    // along with nothing of the line that follows.
    return {
        {"CommandLine", scr("812 look") + "\t\n", {"812 look"}},
        {"GraphicClientLoginWithoutTab", scr("login none TG2.08 acc pw  ") + "\n", {"login none TG2.08 acc pw  "}},
        {"TextClientLoginWithTab", ClientSide::TextClientLine(login, std), {"login 127.0.0.1 WG2.06 guest secret  "}},
        {"Batch", scr("0 downloadskill 0 a") + "\t" + scr("0 downloadskill 0 bb") + "\t\n",
         {"0 downloadskill 0 a", "0 downloadskill 0 bb"}},
        {"TextClientCommands", ClientSide::TextClientLine("812 go north", std) + ClientSide::TextClientLine("812 look", std),
         {"812 go north", "812 look"}},
        {"GbkCommand", scr("812 say 你好，江湖") + "\t\n", {"812 say 你好，江湖"}},
        {"EmptyPiecesSkipped", "\t\t\n\n" + scr("1 a") + "\t\n\t", {"1 a"}},
        {"OverlongDroppedNextKept", std::string(LineReader::kMaxLine + 1, 'x') + "\t" + scr("2 b") + "\t\n", {"2 b"}},
        {"ExactlyMaxKept", scr(std::string(LineReader::kMaxLine, 'y')) + "\n", {std::string(LineReader::kMaxLine, 'y')}},
    };
}

class LineSplitting : public ::testing::TestWithParam<LineCase> {};

TEST_P(LineSplitting, WholeAndByteByByte)
{
    const auto& c = GetParam();
    WireCodec codec(kKey, false);
    {
        LineReader reader(codec);
        EXPECT_EQ(reader.Feed(c.wire), c.lines);
    }
    // A new reader, since the first may hold state; single bytes force it to carry an unfinished
    // line from one Feed to the next.
    LineReader reader(codec);
    std::vector<std::string> got;
    for (char ch : c.wire)
        for (auto& l : reader.Feed(std::string(1, ch)))
            got.push_back(l);
    EXPECT_EQ(got, c.lines);
}

INSTANTIATE_TEST_SUITE_P(Lines, LineSplitting, ::testing::ValuesIn(LineCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LineReader, CountsOverlongLinesAndKeepsAnUnfinishedLine)
{
    WireCodec codec(kKey, false);
    LineReader reader(codec);
    EXPECT_TRUE(reader.Feed(std::string(LineReader::kMaxLine + 10, 'z')).empty());
    // The line counts as overlong as soon as it passes the limit, before its end has arrived.
    EXPECT_EQ(reader.Overlong(), 1);
    // These bytes are the tail of the dropped line up to its TAB, so they neither yield a line nor
    // raise the count again.
    EXPECT_TRUE(reader.Feed("more of it\t").empty());
    std::string half = ClientSide::Scramble("7 look", kKey.Standard(), false);
    // Three bytes without a terminator stay in the reader. The rest must be descrambled from key
    // position 3 on, or the joined line would not read "7 look".
    EXPECT_TRUE(reader.Feed(half.substr(0, 3)).empty());
    EXPECT_EQ(reader.Feed(half.substr(3) + "\t\n"), std::vector<std::string>{"7 look"});
    EXPECT_EQ(reader.Overlong(), 1);
}

TEST(LineReader, GraphicServerReadsGraphicLines)
{
    WireCodec codec(kKey, true);
    LineReader reader(codec);
    std::string wire = ClientSide::Scramble("login none TG2.08 a b", kKey.GraphicKey(), true) + "\n";
    EXPECT_EQ(reader.Feed(wire), std::vector<std::string>{"login none TG2.08 a b"});
}

} // namespace

}  // namespace testserver
