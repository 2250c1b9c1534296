/*
 * Exercises the loading of a protocol key, a set of fifteen bytes with an ordering that derives a
 * second, reordered key from them. The fixture gives each test its own temporary folder and the
 * path of a key file in it, which a test fills with text before loading. Good files must load with
 * an empty error text; faulty ones must yield the default key together with a message.
 */
#include "platform/net/ProtocolKey.h"
#include "platform/fs/ProgramFolder.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <unistd.h>

namespace platform {

namespace {

class ProtocolKeyFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/keytestXXXXXX";
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        dir_ = mkdtemp(tmpl);
        path_ = dir_ + "/protocol.key";
    }
    void TearDown() override
    {
        // The file goes first because rmdir removes only an empty folder.
        std::remove(path_.c_str());
        rmdir(dir_.c_str());
        ProgramFolder::Override("");
    }
    void Write(const std::string& text) { std::ofstream(path_) << text; }
    std::string dir_, path_;
};

TEST_F(ProtocolKeyFile, DefaultIsValid)
{
    ProtocolKey k = ProtocolKey::Default();
    // Fifteen indexes below 15 with no repeat form a permutation, so each standard byte is used
    // once.
    bool seen[15] = {};
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(testing::Message() << "byte " << i);
        EXPECT_NE(k.Standard()[i], 0);
        // An assertion that stops the test, since the value is used as an index into seen right
        // after.
        ASSERT_LT(k.GraphicOrder()[i], 15);
        EXPECT_FALSE(seen[k.GraphicOrder()[i]]);
        seen[k.GraphicOrder()[i]] = true;
        EXPECT_EQ(k.GraphicKey()[i], k.Standard()[k.GraphicOrder()[i]]);
    }
}

TEST_F(ProtocolKeyFile, ReadsAKeyFile)
{
    Write("# test key\nstandard = 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e ff\n"
          "graphic_order = 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0\n");
    // Starts out non-empty so that the check below proves a good load clears it.
    std::string err = "x";
    ProtocolKey k = ProtocolKey::Load(path_, &err);
    EXPECT_EQ(err, "");
    EXPECT_EQ(k.Standard()[9], 0x0a);
    EXPECT_EQ(k.Standard()[14], 0xff);
    // The order begins with 14, so the first graphic byte is the standard byte at 14, 0xff; the
    // last index is 0 and gives 0x01.
    EXPECT_EQ(k.GraphicKey()[0], 0xff);
    EXPECT_EQ(k.GraphicKey()[14], 0x01);

    ProgramFolder::Override(dir_);
    EXPECT_EQ(ProtocolKey::FromProgramFolder(&err), k);
}

TEST_F(ProtocolKeyFile, FaultyFilesFallBackToTheDefault)
{
    // In turn: too few bytes, a zero byte, index 0 given twice, no order line, a byte that is not
    // hex, and a line of unknown form.
    const char* bad[] = {
        "standard = 01 02 03\ngraphic_order = 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
        "standard = 00 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\ngraphic_order = 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
        "standard = 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\ngraphic_order = 0 0 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
        "standard = 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e 0f\n",
        "standard = 01 02 03 04 05 06 07 08 09 0a 0b 0c 0d 0e zz\ngraphic_order = 0 1 2 3 4 5 6 7 8 9 10 11 12 13 14\n",
        "key 01 02\n",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        Write(text);
        std::string err;
        EXPECT_EQ(ProtocolKey::Load(path_, &err), ProtocolKey::Default()) << text;
        EXPECT_FALSE(err.empty()) << text;
    }
    std::string err;
    EXPECT_EQ(ProtocolKey::Load(dir_ + "/missing", &err), ProtocolKey::Default());
    EXPECT_FALSE(err.empty());
}

TEST_F(ProtocolKeyFile, AbsentFileInProgramFolderIsTheDefault)
{
    ProgramFolder::Override(dir_);
    std::string err = "x";
    EXPECT_EQ(ProtocolKey::FromProgramFolder(&err), ProtocolKey::Default());
    EXPECT_EQ(err, "");
}

} // namespace

}  // namespace platform
