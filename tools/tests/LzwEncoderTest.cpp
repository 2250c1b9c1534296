/*
 * Tests the LZW encoder by decoding its output with an independent reference decoder. The decoder
 * is first checked against hand-written code streams, since the later tests rely on its verdict.
 * Round trips then cover short, repetitive and pseudo-random inputs. The last tests read the
 * decoder's counters to confirm that particular paths of the format were really exercised.
 */
#include "tools/LzwEncoder.h"
#include "tools/tests/ReferenceLzwDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Writes each code as two bytes, low byte first, so 257 becomes 01 01 and the end code 256 becomes
// 00 01.
std::vector<uint8_t> Codes(std::initializer_list<uint16_t> codes)
{
    std::vector<uint8_t> out;
    for (uint16_t code : codes) {
        out.push_back(static_cast<uint8_t>(code & 0xFF));
        out.push_back(static_cast<uint8_t>(code >> 8));
    }
    return out;
}

// Deterministic bytes over a small alphabet, so strings repeat and the
// dictionary fills up.
std::vector<uint8_t> PseudoRandom(std::size_t size, uint32_t alphabet, uint32_t seed)
{
    std::vector<uint8_t> out(size);
    uint32_t state = seed;
    for (uint8_t& b : out) {
        state = state * 1103515245u + 12345u;
        // The upper half of the state is used because the low bits of such a generator repeat
        // after very few steps. Unsigned overflow in the line above simply wraps, which keeps the
        // sequence the same everywhere.
        b = static_cast<uint8_t>('a' + (state >> 16) % alphabet);
    }
    return out;
}

} // namespace

// The reference decoder has to be right before it can judge the encoder.
TEST(ReferenceLzwDecoder, DecodesTheFormatsOwnExamples)
{
    struct Case {
        std::vector<uint8_t> codes;
        std::string bytes;
        int equalToNextFree;
    };
    // In the last stream 65 and 66 give A and B and define 257 as AB. Code 257 then gives AB and
    // defines 258 as BA, so 259 is the next free code when it arrives. It stands for AB plus its
    // own first byte, ABA, which completes ABABABA and counts once.
    const Case cases[] = {
        {Codes({256}), "", 0},
        {Codes({65, 66, 257, 256}), "ABAB", 0},
        {Codes({65, 257, 256}), "AAA", 1},
        {Codes({65, 66, 257, 259, 256}), "ABABABA", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        ReferenceLzwDecoder decoder;
        const auto result = decoder.Decode(c.codes, 64);
        EXPECT_TRUE(result.ended);
        EXPECT_TRUE(result.wellFormed);
        EXPECT_EQ(std::string(result.bytes.begin(), result.bytes.end()), c.bytes);
        EXPECT_EQ(result.codesEqualToNextFree, c.equalToNextFree) << c.bytes;
    }
}

TEST(ReferenceLzwDecoder, FlagsCodesBeyondTheNextFreeOne)
{
    ReferenceLzwDecoder decoder;
    // After 65 the next free code is 257, so 258 cannot have a meaning yet. A first code of 300
    // fails because nothing is defined before it, and the third stream runs out without the end
    // code.
    EXPECT_FALSE(decoder.Decode(Codes({65, 258, 256}), 64).wellFormed);
    EXPECT_FALSE(decoder.Decode(Codes({300, 256}), 64).wellFormed);
    EXPECT_FALSE(decoder.Decode(Codes({65, 66}), 64).ended);
}

TEST(LzwEncoder, WritesTheExampleStreams)
{
    EXPECT_EQ(LzwEncoder::Encode(Bytes("")), Codes({256}));
    EXPECT_EQ(LzwEncoder::Encode(Bytes("ABAB")), Codes({65, 66, 257, 256}));
    EXPECT_EQ(LzwEncoder::Encode(Bytes("AAA")), Codes({65, 257, 256}));
}

struct RoundTripCase {
    // Becomes part of the test's name, so it must be unique in the suite and hold only letters,
    // digits or underscores.
    const char* name;
    std::vector<uint8_t> input;
};

class LzwRoundTrip : public testing::TestWithParam<RoundTripCase> {};

TEST_P(LzwRoundTrip, ReferenceDecoderGetsTheInputBackExactly)
{
    const std::vector<uint8_t>& input = GetParam().input;
    const std::vector<uint8_t> codes = LzwEncoder::Encode(input);
    // These two checks stop the test early, because the lines below index the last two bytes.
    ASSERT_EQ(codes.size() % 2, 0u);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[codes.size() - 2], 0);
    EXPECT_EQ(codes[codes.size() - 1], 1) << "stream must end with code 256";

    ReferenceLzwDecoder decoder;
    // The limit is the exact input length, so even one surplus decoded byte sets the overrun flag.
    const auto result = decoder.Decode(codes, input.size());
    EXPECT_TRUE(result.ended);
    EXPECT_TRUE(result.wellFormed);
    EXPECT_FALSE(result.overran);
    EXPECT_TRUE(result.bytes == input) << "decoded " << result.bytes.size() << " bytes of " << input.size();
}

std::vector<uint8_t> AllByteValuesTwice()
{
    std::vector<uint8_t> out;
    for (int round = 0; round < 2; ++round) {
        // The counter is an int because a uint8_t could never reach 256 and the loop would not
        // end. The second round repeats pairs such as 0, 1 that the first round has already shown.
        for (int b = 0; b < 256; ++b) {
            out.push_back(static_cast<uint8_t>(b));
        }
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, LzwRoundTrip,
    testing::Values(RoundTripCase{"OneByte", Bytes("A")}, RoundTripCase{"TwoBytes", Bytes("AB")},
                    RoundTripCase{"TenSame", std::vector<uint8_t>(10, 'A')},
                    RoundTripCase{"LongZeroRun", std::vector<uint8_t>(5000, 0)},
                    RoundTripCase{"Alternating", Bytes("ABABABABABABA")},
                    RoundTripCase{"Text", Bytes("TOBEORNOTTOBEORTOBEORNOT")},
                    RoundTripCase{"Gbk", Bytes("中文中文中文，江湖")},
                    RoundTripCase{"AllByteValues", AllByteValuesTwice()},
                    RoundTripCase{"ThreeLetters", PseudoRandom(20000, 3, 7)}),
    [](const testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(LzwEncoder, RunsOfOneByteUseTheCodeThatIsStillBeingDefined)
{
    // Greedy matching takes pieces of 1, 2, 3 and so on up to 13 bytes, 91 in all, then the 9 left
    // over. Each piece from 2 to 13 is one byte longer than the one before, so it needs the code
    // being defined at that very step.
    const std::vector<uint8_t> input(100, 'x');
    ReferenceLzwDecoder decoder;
    const auto result = decoder.Decode(LzwEncoder::Encode(input), input.size());
    EXPECT_GT(result.codesEqualToNextFree, 0);
    EXPECT_EQ(result.bytes, input);
}

TEST(LzwEncoder, KeepsUsingTheFullDictionaryAfterItFreezes)
{
    // Enough material to define every code up to 65535 and then go on long
    // after that, reusing the late entries.
    std::vector<uint8_t> input = PseudoRandom(400000, 16, 12345);
    // The slice is copied out first because a vector may not insert a range of its own elements;
    // growing it would invalidate the iterators.
    const std::vector<uint8_t> tail(input.begin() + 200000, input.begin() + 300000);
    input.insert(input.end(), tail.begin(), tail.end());

    const std::vector<uint8_t> codes = LzwEncoder::Encode(input);
    ReferenceLzwDecoder decoder;
    const auto result = decoder.Decode(codes, input.size());
    ASSERT_TRUE(result.wellFormed);
    ASSERT_TRUE(result.ended);
    // One past 65535, the largest code two bytes can hold, which means that the dictionary is
    // full.
    EXPECT_EQ(result.nextFree, 65536u);
    EXPECT_GT(result.codesAfterFreeze, 1000);
    EXPECT_GT(result.highestCodeAfterFreeze, 65000u);
    EXPECT_EQ(result.bytes.size(), input.size());
    // A plain comparison keeps half a million bytes out of the failure message.
    EXPECT_TRUE(result.bytes == input) << "decoded bytes differ from the input";
}
