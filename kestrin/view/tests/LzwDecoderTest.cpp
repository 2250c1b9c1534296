#include "kestrin/view/LzwDecoder.h"
#include "tools/LzwEncoder.h"
#include "kestrin/view/tests/TestPack.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace kestrin {

namespace {

struct StreamCase {
    const char* what;
    std::vector<uint16_t> codes;
    int32_t unpacked;
    bool ok;
    std::string want;
};

class LzwStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(LzwStreamTest, DecodesOrRejects)
{
    const StreamCase& c = GetParam();
    std::vector<uint8_t> codes = TestPack::Codes(c.codes);
    // The canary after the destination shows any write past the unpacked length.
    std::vector<uint8_t> out(static_cast<std::size_t>(c.unpacked) + 8, 0xEE);
    int32_t written = -1;
    bool ok = GetLzwDecoder().Decode(codes.data(), static_cast<int32_t>(codes.size()), out.data(), c.unpacked, &written);
    EXPECT_EQ(ok, c.ok);
    if (c.ok) {
        EXPECT_EQ(std::string(out.begin(), out.begin() + written), c.want);
    }
    for (std::size_t i = static_cast<std::size_t>(c.unpacked); i < out.size(); ++i)
        ASSERT_EQ(out[i], 0xEE) << "write past the end at " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Streams, LzwStreamTest,
    ::testing::Values(StreamCase{"empty", {256}, 4, true, ""},
                      StreamCase{"dictionary", {65, 66, 257, 256}, 4, true, "ABAB"},
                      // 257 is used while it is being defined: A then A+A
                      StreamCase{"self", {65, 257, 256}, 3, true, "AAA"},
                      StreamCase{"chain", {65, 66, 257, 259, 256}, 7, true, "ABABABA"},
                      StreamCase{"firstAbove256", {300, 256}, 4, false, ""},
                      StreamCase{"undefinedCode", {65, 259, 256}, 8, false, ""},
                      StreamCase{"noEndCode", {65, 66}, 4, false, ""},
                      StreamCase{"longerThanUnpacked", {65, 66, 257, 256}, 3, false, ""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(LzwDecoder, OddTrailingByteIsNotACode)
{
    std::vector<uint8_t> codes = TestPack::Codes({65, 66});
    codes.push_back(0); // half of a 256
    uint8_t out[4];
    EXPECT_FALSE(GetLzwDecoder().Decode(codes.data(), static_cast<int32_t>(codes.size()), out, 4));
}

// The end code lies just past the stored bytes (wholly or by its second byte): a
// decoder that read beyond them would find it and succeed.
TEST(LzwDecoder, ReadsNothingBeyondTheStoredLength)
{
    std::vector<uint8_t> codes = TestPack::Codes({65, 66, 256});
    for (int32_t stored : {4, 5}) {
        SCOPED_TRACE(testing::Message() << stored << " stored bytes");
        uint8_t out[4];
        EXPECT_FALSE(GetLzwDecoder().Decode(codes.data(), stored, out, 4)) << stored;
    }
    uint8_t out[4];
    int32_t written = 0;
    EXPECT_TRUE(GetLzwDecoder().Decode(codes.data(), 6, out, 4, &written));
    EXPECT_EQ(written, 2);
}

TEST(LzwDecoder, RefusesMissingBuffersAndLengths)
{
    std::vector<uint8_t> codes = TestPack::Codes({65, 256});
    uint8_t out[4];
    EXPECT_FALSE(GetLzwDecoder().Decode(nullptr, 4, out, 4));
    EXPECT_FALSE(GetLzwDecoder().Decode(codes.data(), 4, nullptr, 4));
    EXPECT_FALSE(GetLzwDecoder().Decode(codes.data(), 0, out, 4));
    EXPECT_FALSE(GetLzwDecoder().Decode(codes.data(), 4, out, 0));
}

// Enough data to fill the dictionary: codes defined after 65535 must be ignored
// and earlier ones keep their meaning.
TEST(LzwDecoder, RoundTripPastAFullDictionary)
{
    std::mt19937 rng(7);
    std::vector<uint8_t> data(400000);
    for (auto& b : data)
        b = static_cast<uint8_t>(rng() % 16);
    // Repeat the start so late codes refer back to early entries.
    std::vector<uint8_t> head(data.begin(), data.begin() + 50000);
    data.insert(data.end(), head.begin(), head.end());
    std::vector<uint8_t> codes = LzwEncoder::Encode(data);
    ASSERT_GT(codes.size() / 2, 65536u);
    std::vector<uint8_t> out(data.size());
    int32_t written = 0;
    ASSERT_TRUE(GetLzwDecoder().Decode(codes.data(), static_cast<int32_t>(codes.size()), out.data(),
                                       static_cast<int32_t>(out.size()), &written));
    EXPECT_EQ(written, static_cast<int32_t>(data.size()));
    EXPECT_TRUE(out == data);
}

} // namespace

}  // namespace kestrin
