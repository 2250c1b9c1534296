/*
 * Loads the Login section of a profile file into public fields and writes the password back
 * enciphered. Load reads the server and the account id before the password, because the id keys
 * the cipher, and it stops at the first fault. EncodePassword and DecodePassword are inverses for
 * the one scheme that gets written, and SavePassword relies on that to check what the file really
 * holds.
 */
#include "pellor/core/stream/LoginProfile.h"

#include "platform/crypto/Md5Hex.h"
#include "platform/profile/PrivateProfile.h"
#include "platform/text/TextCodec.h"

#include <array>

namespace pellor {
using namespace ::platform;

namespace {

constexpr char kSection[] = "Login";
constexpr char kPasswordKey[] = "PassWord";
constexpr unsigned char kEnciphered = 0x80;
constexpr unsigned char kDigestScheme = 0x7F;
// Equal to kEnciphered but found one byte later, so a value of this scheme starts with 0x80 twice.
constexpr unsigned char kFixedScheme = 0x80;
// 0x80 keeps every enciphered ASCII byte in 0x80..0xFF, which a profile
// line always holds.
constexpr unsigned char kAddend = 0x80;

// Builds the same eight bytes on each call, every step wrapping to one byte. A change to the seed
// or the steps would make values stored under kFixedScheme unreadable.
std::array<unsigned char, 8> FixedKey()
{
    std::array<unsigned char, 8> key{};
    unsigned char x = 0x5B;
    for (auto& k : key) {
        x = static_cast<unsigned char>(x * 37 + 11);
        k = x;
    }
    return key;
}

} // namespace

LoginProfile::LoginProfile(std::string_view path)
{
    if (!path.empty())
        Paths.Split(path);
}

void LoginProfile::SetPath(std::string_view path) { Paths.Split(path); }

// Paths keeps GBK text; the conversion to UTF-8 for the profile calls happens here.
std::string LoginProfile::FilePath() const { return TextCodec::GbkToUtf8(Paths.FullPath()); }

std::string LoginProfile::Read(const char* key) const
{
    return PrivateProfile::GetString(kSection, key, "", kValueBuffer, FilePath());
}

void LoginProfile::ReadSwitch(const char* key, bool& flag) const
{
    // Another value or a missing key leaves the flag as it was, which is false on a first load.
    if (Read(key) == "开")
        flag = true;
}

bool LoginProfile::Load()
{
    std::string path = FilePath();
    // Fields are assigned as they are read, so after a false return some are new and the later
    // ones still hold their former values.
    Server = Read("Server");
    if (Server.empty()) {
        lastFault_ = Fault::MissingServer;
        return false;
    }
    Port = PrivateProfile::GetInt(kSection, "Port", 0, path);
    Id = Read("ID");
    if (Id.empty()) {
        lastFault_ = Fault::MissingId;
        return false;
    }
    std::string stored = Read(kPasswordKey);
    // Where char is signed, 0x80 reads as -128 and would not equal kEnciphered without the cast.
    if (!stored.empty() && static_cast<unsigned char>(stored[0]) == kEnciphered) {
        std::optional<std::string> plain = DecodePassword(std::string_view(stored).substr(1), Id);
        if (!plain) {
            lastFault_ = Fault::UnsupportedScheme;
            return false;
        }
        Password = *plain;
    } else {
        Password = stored;
    }
    ScriptPath = Read("脚本");
    ReadSwitch("触发", TriggersOn);
    ReadSwitch("循环", LoopOn);
    ReadSwitch("计算", ExpStatsOn);
    ReadSwitch("防掉", AntiIdleOn);
    ReadSwitch("清屏", AutoClearOn);
    ReadSwitch("防卡", AntiStallOn);
    ReadSwitch("静默", SilentOn);
    RoomFilePath = Read("寻路");
    ReadSwitch("最小化", MinimizeOn);
    ReadSwitch("记录", RecordOn);
    ReadSwitch("保存变量", SaveVariablesOn);
    ReadSwitch("调试", DebugOn);
    ProxyHost = Read("代理");
    ProxyPort = PrivateProfile::GetInt(kSection, "代理端口", 0, path);
    ProxyUser = Read("代理用户名");
    ProxyPassword = Read("代理密码");
    lastFault_ = Fault::None;
    return true;
}

std::optional<std::string> LoginProfile::DecodePassword(std::string_view value, std::string_view id)
{
    std::string plain;
    if (value.empty())
        return plain;
    const unsigned char scheme = static_cast<unsigned char>(value[0]);
    value.remove_prefix(1);
    if (scheme == kDigestScheme) {
        std::string key = Md5Hex(id);
        if (key.empty())
            return std::nullopt;
        for (std::size_t i = 0; i < value.size(); ++i) {
            unsigned char s = static_cast<unsigned char>(value[i]);
            // Undoes the encoder's steps in reverse. With key byte 0x33, 'a' (0x61) is stored as
            // (0x61 ^ 0x33) + 0x80 = 0xD2; here 0xD2 - 0x80 = 0x52, and 0x52 ^ 0x33 = 0x61.
            unsigned char p = static_cast<unsigned char>((s - kAddend) ^ static_cast<unsigned char>(key[i % key.size()]));
            if (p != 0)
                plain += static_cast<char>(p);
        }
        return plain;
    }
    if (scheme == kFixedScheme) {
        const auto key = FixedKey();
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The position is added to the key byte, so the ninth byte uses key[0] + 8 and not
            // key[0] again.
            unsigned char p = static_cast<unsigned char>(value[i]) ^ static_cast<unsigned char>(key[i % 8] + i);
            // Only the digest-keyed scheme skips a zero; here it ends the password.
            if (p == 0)
                break;
            plain += static_cast<char>(p);
        }
        return plain;
    }
    return std::nullopt;
}

std::optional<std::string> LoginProfile::EncodePassword(std::string_view password, std::string_view id)
{
    std::string key = Md5Hex(id);
    // A zero byte is refused because decoding drops zeros, so it could not come back.
    if (key.empty() || password.size() > kMaxSavedPassword ||
        password.find('\0') != std::string_view::npos)
        return std::nullopt;
    std::string value{static_cast<char>(kEnciphered), static_cast<char>(kDigestScheme)};
    for (std::size_t i = 0; i < password.size(); ++i) {
        unsigned char p = static_cast<unsigned char>(password[i]);
        value += static_cast<char>((p ^ static_cast<unsigned char>(key[i % key.size()])) + kAddend);
    }
    // A byte above ASCII can encipher to zero: 0xB3 ^ 0x33 = 0x80, and adding 0x80 wraps to 0.
    if (value.find('\0') != std::string::npos || !PrivateProfile::CanHold(value))
        return std::nullopt;
    return value;
}

int LoginProfile::SavePassword() const
{
    std::optional<std::string> value = EncodePassword(Password, Id);
    if (!value)
        return 0;
    std::string path = FilePath();
    if (!PrivateProfile::WriteString(kSection, kPasswordKey, *value, path))
        return 0;
    // Reading the value back shows whether the file cut or altered it, which a successful write
    // alone does not.
    std::string back = PrivateProfile::GetString(kSection, kPasswordKey, "", kValueBuffer, path);
    if (back != *value)
        return 0;
    std::optional<std::string> plain = DecodePassword(std::string_view(back).substr(1), Id);
    return plain && *plain == Password ? 1 : 0;
}

}  // namespace pellor
