/*
 * Exercises loading a login profile, deciphering its stored password and writing a new one back.
 * The fixture tests put raw bytes in a temporary file, load it through a LoginProfile and compare
 * the fields or the reported fault, while the password tests call DecodePassword directly. Saving
 * enciphers under a key made from the login ID, so an Id has to be set, by Load or by hand, before
 * SavePassword is called.
 */
#include "pellor/core/stream/LoginProfile.h"
#include "platform/crypto/Md5Hex.h"
#include "platform/profile/tests/TempFolder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pellor {
using namespace ::platform;

namespace {

class ProfileFixture : public ::testing::Test {
protected:
    void Write(const std::string& bytes) { TempFolder::Write(path_, bytes); }
    std::string Read() const { return TempFolder::Read(path_); }
    // Must stay declared before dir_ and path_, whose initializers call it: members are
    // initialized in declaration order.
    TempFolder tmp_;
    std::string dir_ = tmp_.Path(), path_ = tmp_.File("one.ini");
};

TEST_F(ProfileFixture, LoadsEveryField)
{
    // The lines end in CRLF, and the CR must not reach a value: Server has to equal "game.example"
    // exactly.
    Write("[Login]\r\nServer=game.example\r\nPort=5555\r\nID=hero\r\nPassWord=secret\r\n"
          "脚本=战斗.ini\r\n触发=开\r\n循环=开\r\n计算=开\r\n防掉=开\r\n清屏=开\r\n防卡=开\r\n静默=开\r\n"
          "寻路=rooms.ini\r\n最小化=开\r\n记录=开\r\n保存变量=开\r\n调试=开\r\n"
          "代理=127.0.0.1\r\n代理端口=1080\r\n代理用户名=pu\r\n代理密码=pp\r\n");
    LoginProfile p(path_);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.Server, "game.example");
    EXPECT_EQ(p.Port, 5555);
    EXPECT_EQ(p.Id, "hero");
    EXPECT_EQ(p.Password, "secret");
    EXPECT_EQ(p.ScriptPath, "战斗.ini");
    EXPECT_EQ(p.RoomFilePath, "rooms.ini");
    // Copies the flags after Load, each beside its key in the file, so that a failure names the
    // key that was not read.
    const std::pair<const char*, bool> flags[] = {
        {"触发", p.TriggersOn},  {"循环", p.LoopOn},     {"计算", p.ExpStatsOn},       {"防掉", p.AntiIdleOn},
        {"清屏", p.AutoClearOn}, {"防卡", p.AntiStallOn}, {"静默", p.SilentOn},         {"最小化", p.MinimizeOn},
        {"记录", p.RecordOn},    {"保存变量", p.SaveVariablesOn}, {"调试", p.DebugOn}};
    for (const auto& [key, on] : flags) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(on);
    }
    EXPECT_EQ(p.ProxyHost, "127.0.0.1");
    EXPECT_EQ(p.ProxyPort, 1080);
    EXPECT_EQ(p.ProxyUser, "pu");
    EXPECT_EQ(p.ProxyPassword, "pp");
    EXPECT_EQ(p.Paths.BaseName(), "one");
    EXPECT_EQ(p.LastFault(), LoginProfile::Fault::None);
}

TEST_F(ProfileFixture, MinimalProfileHasDefaults)
{
    // Section and key names in lower case must be found too.
    Write("[login]\nserver=s\nid=i\n");
    LoginProfile p(path_);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.Port, 0);
    EXPECT_EQ(p.ProxyPort, 0);
    EXPECT_EQ(p.Password, "");
    EXPECT_EQ(p.ScriptPath, "");
    EXPECT_FALSE(p.TriggersOn || p.LoopOn || p.DebugOn || p.MinimizeOn);
}

TEST_F(ProfileFixture, SwitchIsOnOnlyForExactValue)
{
    struct {
        const char* value;
        // Blanks around the value are ignored, but the rest is compared whole: "开启" starts with
        // the right character and still leaves the switch off.
        bool on;
    } cases[] = {{"开", true}, {" 开 ", true}, {"1", false}, {"on", false}, {"开启", false}, {"", false}};
    for (const auto& c : cases) {
        Write(std::string("[Login]\nServer=s\nID=i\n触发=") + c.value + "\n");
        LoginProfile p(path_);
        ASSERT_TRUE(p.Load());
        EXPECT_EQ(p.TriggersOn, c.on) << c.value;
    }
}

TEST_F(ProfileFixture, LoadNeverClearsAFlag)
{
    Write("[Login]\nServer=s\nID=i\n调试=关\n");
    LoginProfile p(path_);
    // Load only ever turns this flag on, so a value set beforehand outlives the 关 in the file.
    p.DebugOn = true;
    ASSERT_TRUE(p.Load());
    EXPECT_TRUE(p.DebugOn);
}

TEST_F(ProfileFixture, InvalidProfiles)
{
    // An empty Server counts as missing, as does one in another section. When both fields are
    // missing, as under [Other], the server is the one reported. In the last row 0x80 marks an
    // enciphered password, and 0x55 after it names no known scheme.
    struct {
        const char* file;
        LoginProfile::Fault fault;
    } cases[] = {
        {"[Login]\nID=i\n", LoginProfile::Fault::MissingServer},
        {"[Login]\nServer=\nID=i\n", LoginProfile::Fault::MissingServer},
        {"[Login]\nServer=s\n", LoginProfile::Fault::MissingId},
        {"[Other]\nServer=s\nID=i\n", LoginProfile::Fault::MissingServer},
        {"[Login]\nServer=s\nID=i\nPassWord=\x80\x55xyz\n", LoginProfile::Fault::UnsupportedScheme},
    };
    for (const auto& c : cases) {
        Write(c.file);
        LoginProfile p(path_);
        EXPECT_FALSE(p.Load()) << c.file;
        EXPECT_EQ(p.LastFault(), c.fault) << c.file;
    }
    LoginProfile missing(dir_ + "/none.ini");
    EXPECT_FALSE(missing.Load());
}

TEST_F(ProfileFixture, StoredPasswordForms)
{
    // A value without a leading 0x80 is taken as plain text. After the 0x80, a 0x7F selects the
    // key made from the login ID. With nothing left to decipher the password is empty and the
    // profile still loads.
    struct {
        std::string stored;
        const char* password;
    } cases[] = {
        {"plain", "plain"},
        {"\x80", ""},
        {"\x80\x7F", ""},
        // "ab" under the key of "abc" (900150983C...): ('a'^'9')+0x80, ('b'^'0')+0x80
        {"\x80\x7F\xD8\xD2", "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        Write("[Login]\nServer=s\nID=abc\nPassWord=" + c.stored + "\n");
        LoginProfile p(path_);
        ASSERT_TRUE(p.Load()) << c.password;
        EXPECT_EQ(p.Password, c.password);
    }
    // A second 0x80 selects the fixed key. Only the length is checked: the two bytes after the two
    // lead bytes give two characters.
    Write("[Login]\nServer=s\nID=abc\nPassWord=\x80\x80\x11\x22\n");
    LoginProfile fixed(path_);
    ASSERT_TRUE(fixed.Load());
    EXPECT_EQ(fixed.Password.size(), 2u);
}

TEST(LoginProfilePassword, FixedKeyRepeatsEveryEightBytesShiftedByPosition)
{
    // Byte i pairs with key byte i mod 8 plus i, so bytes i and i+8 differ by 8.
    std::string stored = "\x80";
    // Sixteen bytes, 0xA0 to 0xAF, cover two rounds of the eight-byte key.
    for (int i = 0; i < 16; ++i)
        stored += static_cast<char>(0xA0 + i);
    std::optional<std::string> plain = LoginProfile::DecodePassword(stored, "any");
    ASSERT_TRUE(plain);
    ASSERT_EQ(plain->size(), 16u);
    // XORing plain and stored bytes gives back the key byte. stored[0] is the scheme byte, so
    // plain byte i belongs to stored[1 + i].
    auto keyAt = [&](int i) {
        return static_cast<unsigned char>(static_cast<unsigned char>((*plain)[i]) ^
                                          static_cast<unsigned char>(stored[1 + i]));
    };
    // The sum wraps within a byte: a key byte of 0xFC at i would be 0x04 at i + 8.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(keyAt(i + 8), static_cast<unsigned char>(keyAt(i) + 8)) << i;
    // The same bytes under another login decode the same: the key is fixed.
    EXPECT_EQ(LoginProfile::DecodePassword(stored, "other"), plain);
}

TEST(LoginProfilePassword, AZeroByteIsSkippedOnlyUnderTheDigestKey)
{
    {
        SCOPED_TRACE("fixed key: the zero ends the password");
        std::string stored = "\x80" + std::string(4, '\x41');
        const std::string plain = *LoginProfile::DecodePassword(stored, "abc");
        // All four bytes must survive the first decoding; otherwise plain[1] would not be the
        // counterpart of stored[2] below.
        ASSERT_EQ(plain.size(), 4u);
        // The key byte of position 1 itself deciphers to zero there.
        stored[2] = static_cast<char>(plain[1] ^ 0x41);
        // The zero now sits at position 1, so one character is left and the two bytes after it are
        // lost.
        EXPECT_EQ(LoginProfile::DecodePassword(stored, "abc"), plain.substr(0, 1));
    }
    {
        SCOPED_TRACE("digest key: the zero is dropped");
        const std::string key = Md5Hex("abc");
        // 'a', a zero, 'b': each byte XOR its key character, plus 0x80.
        std::string stored = "\x7F";
        // The middle byte is 0 ^ '0' plus 0x80, which is 0xB0. Though dropped from the result it
        // uses up its key character, so 'b' is still paired with key[2].
        for (int i : {0, 1, 2})
            stored += static_cast<char>((("a\0b"[i]) ^ key[i]) + 0x80);
        EXPECT_EQ(LoginProfile::DecodePassword(stored, "abc"), std::optional<std::string>("ab"));
    }
}

TEST_F(ProfileFixture, SaveThenLoadRoundTrips)
{
    // 125 bytes is the longest password that can be saved; 126 is refused in
    // SaveRefusesWhatTheFileCannotHold.
    const std::string passwords[] = {"", "a", "p@ss word!", "密码123", std::string(125, 'z')};
    for (const std::string& pw : passwords) {
        SCOPED_TRACE("password of " + std::to_string(pw.size()) + " bytes: " + pw.substr(0, 12));
        Write("[Login]\nServer=s\nID=hero\nPassWord=old\n脚本=x.ini\n");
        LoginProfile p(path_);
        ASSERT_TRUE(p.Load());
        p.Password = pw;
        ASSERT_NE(p.SavePassword(), 0) << pw;
        std::string file = Read();
        // The old value is replaced, the new one carries the lead bytes of the login ID scheme,
        // and unrelated keys stay in the file.
        EXPECT_EQ(file.find("PassWord=old"), std::string::npos);
        EXPECT_NE(file.find("PassWord=\x80\x7F"), std::string::npos);
        EXPECT_NE(file.find("脚本=x.ini"), std::string::npos);

        LoginProfile again(path_);
        ASSERT_TRUE(again.Load());
        EXPECT_EQ(again.Password, pw);
        struct stat st {};
        ASSERT_EQ(stat(path_.c_str(), &st), 0);
        // After a save only the owner may read or write the file.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(ProfileFixture, ChangedIdNoLongerDeciphers)
{
    Write("[Login]\nServer=s\nID=hero\n");
    LoginProfile p(path_);
    ASSERT_TRUE(p.Load());
    p.Password = "secret";
    ASSERT_NE(p.SavePassword(), 0);
    std::string file = Read();
    // 7 is the length of "ID=hero". The password stays enciphered under the key of "hero", so
    // loading as "villain" succeeds but yields other text.
    file.replace(file.find("ID=hero"), 7, "ID=villain");
    Write(file);
    LoginProfile other(path_);
    ASSERT_TRUE(other.Load());
    EXPECT_NE(other.Password, "secret");
}

TEST_F(ProfileFixture, SaveRefusesWhatTheFileCannotHold)
{
    const std::string key = Md5Hex("hero");
    // Undoes the enciphering of position 0, which is (character ^ key[0]) + 0x80, to get the
    // one-character password whose first stored byte is the wanted value.
    auto at0 = [&](int enciphered) { return std::string(1, static_cast<char>((enciphered - 0x80) ^ key[0])); };
    // Each password is one that could not be read back: a zero or a line end would cut the value
    // short, and a blank at its end would be trimmed. The blank case is therefore a single
    // character, which makes it the last byte.
    struct {
        std::string password;
        const char* why;
    } cases[] = {
        {std::string(126, 'z'), "too long"},
        {at0(0x00) + "x", "zero byte"},
        {at0(0x0A), "line feed"},
        {at0(0x0D), "carriage return"},
        {at0(0x20), "trailing blank"},
        {std::string("a\0b", 3), "zero in the password"},
    };
    const std::string before = "[Login]\nServer=s\nID=hero\nPassWord=keep\n";
    for (const auto& c : cases) {
        Write(before);
        LoginProfile p(path_);
        ASSERT_TRUE(p.Load());
        p.Password = c.password;
        EXPECT_EQ(p.SavePassword(), 0) << c.why;
        // A refused save must leave the file byte for byte as it was.
        EXPECT_EQ(Read(), before) << c.why;
    }
}

TEST_F(ProfileFixture, SaveFailsWhenTheFileCannotBeWritten)
{
    LoginProfile p(dir_ + "/missing/one.ini");
    // There is no file to load, so the Id that the key is made from is set by hand.
    p.Id = "hero";
    p.Password = "x";
    EXPECT_EQ(p.SavePassword(), 0);
}

TEST(LoginProfileGbkPath, GbkPathNamesTheFileSystemFile)
{
    TempFolder tmp;
    // The u8 literal names the file in UTF-8, while the profile below gets the same name in GBK.
    // Load therefore has to convert the path before opening it, and Paths keeps the GBK bytes.
    TempFolder::Write(tmp.File(reinterpret_cast<const char*>(u8"登录.ini")), "[Login]\nServer=s\nID=i\n");
    LoginProfile p(tmp.Path() + "/登录.ini");
    EXPECT_TRUE(p.Load());
    EXPECT_EQ(p.Paths.BaseName(), "登录");
}

} // namespace

}  // namespace pellor
