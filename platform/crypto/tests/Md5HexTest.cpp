/*
 * Compares Md5Hex with fixed digests for empty, short, long and non-ASCII input.
 */
#include "platform/crypto/Md5Hex.h"

#include <gtest/gtest.h>

namespace platform {

TEST(Md5Hex, KnownDigests)
{
    // MD5 adds at least one marker byte and an 8-byte length, and works in blocks of 64. So 55
    // bytes still fit one block (55 + 1 + 8 = 64), while 56 spill into a second.
    struct {
        std::string text;
        const char* digest;
    } cases[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
        // the padding edges around one block
        {std::string(55, 'x'), "04364420E25C512FD958A70738AA8F72"},
        {std::string(56, 'x'), "668A72D5BA17F08E62DABCAFAD6DB14B"},
        {std::string(63, 'x'), "7DC2CA208106A2F703567BDFF99D8981"},
        {std::string(64, 'x'), "C1BB4F81D892B2D57947682AEB252456"},
        {std::string(65, 'x'), "1BC932052302D074BDEC39795FE00CF6"},
        {"中文", "BCCE109775E8E1972E9F5FCDA3E12895"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        EXPECT_EQ(Md5Hex(c.text), c.digest) << c.text.size();
    }
}

}  // namespace platform
