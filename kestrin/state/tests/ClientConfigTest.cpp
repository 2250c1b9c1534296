/*
 * Pins the 196-byte layout of the client configuration file and how it is read back. One test
 * checks raw offsets in a written file, so a matching mistake in encoding and decoding can't hide;
 * the others go through Read, Decode and ReadDisplay to cover missing and short files, texts at or
 * over their limits, and display bytes changed in place. Tests that touch the disk work inside a
 * Scratch folder, which must outlive their file calls.
 */
#include "kestrin/state/ClientConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace kestrin {

namespace {

namespace fs = std::filesystem;

// The process id in the name keeps parallel runs apart, and clearing the folder first drops
// leftovers of an earlier run. Two of these alive at once in one process would share, and delete,
// the same folder.
struct Scratch {
    Scratch() : dir(fs::temp_directory_path() / ("kestrin_cfg_" + std::to_string(getpid())))
    {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    ~Scratch() { fs::remove_all(dir); }
    std::string Path(const char* name) const { return (dir / name).string(); }
    fs::path dir;
};

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The stream is a temporary, so it is flushed and closed by the end of the statement, before a
// test reads the file.
void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// Little-endian: 1080 is stored as 38 04 00 00 and gives 0x38 + 0x04 * 256. Bytes go through
// uint8_t first, or a char above 0x7F would sign-extend and fill the higher bits.
int32_t IntAt(const std::string& b, std::size_t at)
{
    return static_cast<int32_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8
                                | static_cast<uint8_t>(b[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24);
}

TEST(ClientConfigTest, FieldsLandAtTheirOffsets)
{
    Scratch s;
    LoginConfig c;
    c.account = "12345678";
    c.useCard = 1;
    c.cardAccount = "5555";
    c.useProxy = 1;
    c.proxyHost = "10.0.0.9";
    c.proxyPort = 1080;
    c.proxyUser = "proxyman";
    c.display = DisplaySettings{2, 1, 0, 1};
    ASSERT_TRUE(ClientConfig::Write(s.Path("client.cfg"), c));
    const std::string b = Bytes(s.Path("client.cfg"));
    ASSERT_EQ(b.size(), 196u);
    // Reading up to the first zero also proves that the rest of a short text's field starts with a
    // terminator.
    EXPECT_EQ(std::string(b.c_str() + 0), "12345678");
    EXPECT_EQ(IntAt(b, 40), 1);
    EXPECT_EQ(std::string(b.c_str() + 44), "5555");
    EXPECT_EQ(IntAt(b, 84), 1);
    EXPECT_EQ(std::string(b.c_str() + 88), "10.0.0.9");
    EXPECT_EQ(IntAt(b, 152), 1080);
    EXPECT_EQ(std::string(b.c_str() + 156), "proxyman");
    // The length is given because the third byte is zero; without it the expected string would end
    // after two bytes.
    EXPECT_EQ(b.substr(184, 4), std::string("\x02\x01\x00\x01", 4));
    EXPECT_EQ(b.substr(188, 8), std::string(8, '\0'));
    EXPECT_FALSE(fs::exists(s.Path("client.cfg.tmp")));
}

// Missing, short and every field at its limit.
TEST(ClientConfigTest, FilesReadBack)
{
    Scratch s;
    const std::string path = s.Path("client.cfg");
    const std::string account40(40, '7');
    const std::string card39(39, '3'), host63(63, 'h'), user27(27, 'u');
    struct Case {
        const char* name;
        std::string bytes;  // empty: no file
        bool exists;
        LoginConfig want;
    };
    LoginConfig full;
    full.account = account40;
    full.useCard = 1;
    full.cardAccount = card39;
    full.useProxy = 1;
    full.proxyHost = host63;
    full.proxyPort = 65535;
    full.proxyUser = user27;
    full.display = DisplaySettings{3, 1, 1, 1};
    // Kept as a string so that the same bytes can be written to disk and then checked by offset at
    // the end.
    const std::string fullBytes = [&] {
        auto b = ClientConfig::Encode(full);
        return std::string(reinterpret_cast<const char*>(b.data()), b.size());
    }();
    LoginConfig shortWant;
    shortWant.account = "42";
    shortWant.display = DisplaySettings{1, 0, 0, 0};
    // 185 bytes end just after offset 184, so the mode is present, while the classification byte
    // at 187 is cut off and must read as 0.
    std::string shortBytes(185, '\0');
    shortBytes[0] = '4', shortBytes[1] = '2', shortBytes[184] = 1;
    LoginConfig headOnly;
    headOnly.account = "987";
    Case cases[] = {
        {"missing", "", false, ClientConfig::Defaults()},
        {"short, ends inside the display bytes", shortBytes, true, shortWant},
        {"only an account", "987", true, headOnly},
        {"every field at its limit", fullBytes, true, full},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one path, so the previous file has to go or the missing case would find
        // it.
        fs::remove(path);
        if (c.exists)
            WriteBytes(path, c.bytes);
        LoginConfig got;
        // The fields are compared even when Read returns false: after a missing file they must
        // equal Defaults().
        EXPECT_EQ(ClientConfig::Read(path, got), c.exists);
        EXPECT_EQ(got.account, c.want.account);
        EXPECT_EQ(got.useCard, c.want.useCard);
        EXPECT_EQ(got.cardAccount, c.want.cardAccount);
        EXPECT_EQ(got.useProxy, c.want.useProxy);
        EXPECT_EQ(got.proxyHost, c.want.proxyHost);
        EXPECT_EQ(got.proxyPort, c.want.proxyPort);
        EXPECT_EQ(got.proxyUser, c.want.proxyUser);
        EXPECT_EQ(got.display.mode, c.want.display.mode);
        EXPECT_EQ(got.display.messageClassification, c.want.display.messageClassification);
    }
    // The 40-byte account fills its field with no zero after it.
    EXPECT_EQ(fullBytes.substr(0, 40), account40);
    // The flag right behind the account is intact, so the full field did not spill over.
    EXPECT_EQ(fullBytes[40], 1);
}

// Each text has a two-byte GBK character across its limit. For the user, 26 letters leave one byte
// of 27, half a character, so the cut falls back to 26.
TEST(ClientConfigTest, LongTextsAreCutOnACharacterBoundary)
{
    LoginConfig c;
    c.proxyUser = std::string(26, 'a') + "江湖"; // 30 bytes; the field holds 27
    c.cardAccount = std::string(38, 'b') + "江";  // 40 bytes; the field holds 39
    auto b = ClientConfig::Encode(c);
    LoginConfig back = ClientConfig::Decode(b.data(), b.size());
    EXPECT_EQ(back.proxyUser, std::string(26, 'a'));
    EXPECT_EQ(back.cardAccount, std::string(38, 'b'));
    EXPECT_EQ(b[184], 0); // the display bytes untouched by the user text
}

// WriteDisplay must not create a file, since one holding only display bytes would lack the
// account; on an existing file it changes offsets 184 to 187 and leaves the account and the length
// alone.
TEST(ClientConfigTest, DisplayBytesWrittenInPlaceOnlyWhenTheFileExists)
{
    Scratch s;
    const std::string path = s.Path("client.cfg");
    EXPECT_FALSE(ClientConfig::WriteDisplay(path, DisplaySettings{1, 1, 1, 1}));
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ClientConfig::ReadDisplay(path).mode, 0);

    LoginConfig c;
    c.account = "1001";
    ASSERT_TRUE(ClientConfig::Write(path, c));
    EXPECT_TRUE(ClientConfig::WriteDisplay(path, DisplaySettings{2, 0, 1, 1}));
    const std::string b = Bytes(path);
    ASSERT_EQ(b.size(), 196u);
    EXPECT_EQ(b.substr(184, 4), std::string("\x02\x00\x01\x01", 4));
    EXPECT_EQ(std::string(b.c_str()), "1001");
    EXPECT_EQ(ClientConfig::ReadDisplay(path).imagesHidden, 1);
}

} // namespace

}  // namespace kestrin
