/*
 * Turns a LoginConfig into a fixed-size byte record and back, and moves that record to and from
 * disk. Read hands whatever it got from the file to Decode; Write builds the whole record with
 * Encode and swaps it in by a rename. ReadDisplay and WriteDisplay go straight to the four bytes
 * at kDisplayAt and leave the login fields alone.
 */
#include "kestrin/state/ClientConfig.h"

#include "platform/text/TextCodec.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kestrin {
using namespace ::platform;

namespace {

// Joins four bytes, lowest first, whatever the byte order of the machine: 1, 2, 0, 0 give 513. The
// unsigned casts keep the shift by 24 out of a signed int's sign bit.
int32_t GetInt(const uint8_t* b, std::size_t at)
{
    return static_cast<int32_t>(static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8
                                | static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24);
}

void PutInt(uint8_t* b, std::size_t at, int32_t value)
{
    const auto v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Up to the first zero, or the whole field when it has none.
std::string GetText(const uint8_t* b, std::size_t at, std::size_t size)
{
    const char* p = reinterpret_cast<const char*>(b + at);
    return std::string(p, strnlen(p, size));
}

// Writes neither a terminator nor padding, so the buffer must already be zero, as Encode makes it.
// Without mayFill the last byte stays zero and ends the text: a 28-byte field then holds at most
// 27.
void PutText(uint8_t* b, std::size_t at, std::size_t size, const std::string& text, bool mayFill)
{
    const std::size_t room = mayFill ? size : size - 1;
    const std::size_t n = TextCodec::CutLength(text.data(), text.size(), room);
    std::memcpy(b + at, text.data(), n);
}

} // namespace

LoginConfig ClientConfig::Defaults()
{
    LoginConfig c;
    c.useCard = 1;
    c.cardAccount = "0000000000000000";
    return c;
}

LoginConfig ClientConfig::Decode(const uint8_t* bytes, std::size_t count)
{
    Bytes b{};
    std::memcpy(b.data(), bytes, count < kFileSize ? count : kFileSize);
    LoginConfig c;
    c.account = GetText(b.data(), kAccountAt, kAccountSize);
    c.useCard = GetInt(b.data(), kUseCardAt);
    // One less than the field, to match PutText without mayFill: the last byte is never part of
    // the text. The account alone may use its full width.
    c.cardAccount = GetText(b.data(), kCardAccountAt, kCardAccountSize - 1);
    c.useProxy = GetInt(b.data(), kUseProxyAt);
    c.proxyHost = GetText(b.data(), kProxyHostAt, kProxyHostSize - 1);
    c.proxyPort = GetInt(b.data(), kProxyPortAt);
    c.proxyUser = GetText(b.data(), kProxyUserAt, kProxyUserSize - 1);
    c.display = DisplaySettings::FromBytes(b.data() + kDisplayAt);
    return c;
}

ClientConfig::Bytes ClientConfig::Encode(const LoginConfig& c)
{
    Bytes b{};
    PutText(b.data(), kAccountAt, kAccountSize, c.account, true);
    PutInt(b.data(), kUseCardAt, c.useCard);
    PutText(b.data(), kCardAccountAt, kCardAccountSize, c.cardAccount, false);
    PutInt(b.data(), kUseProxyAt, c.useProxy);
    PutText(b.data(), kProxyHostAt, kProxyHostSize, c.proxyHost, false);
    PutInt(b.data(), kProxyPortAt, c.proxyPort);
    PutText(b.data(), kProxyUserAt, kProxyUserSize, c.proxyUser, false);
    c.display.ToBytes(b.data() + kDisplayAt);
    return b;
}

bool ClientConfig::Read(const std::string& path, LoginConfig& config)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        config = Defaults();
        return false;
    }
    std::vector<uint8_t> bytes(kFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(kFileSize));
    // A short read puts the stream in a failed state, so gcount tells how much arrived. An empty
    // file thus returns true with zeroed fields, not Defaults().
    config = Decode(bytes.data(), static_cast<std::size_t>(in.gcount()));
    return true;
}

bool ClientConfig::Write(const std::string& path, const LoginConfig& config)
{
    const Bytes bytes = Encode(config);
    const std::string temp = path + ".tmp";
    {
        // The inner scope closes the stream before the rename, since some platforms refuse to
        // rename an open file.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        // The flush brings out a write error, such as a full disk, while the old file is still
        // untouched.
        if (!out) {
            out.close();
            std::remove(temp.c_str());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

DisplaySettings ClientConfig::ReadDisplay(const std::string& path)
{
    uint8_t b[4] = {};
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        if (std::fseek(f, static_cast<long>(kDisplayAt), SEEK_SET) == 0)
            (void)std::fread(b, 1, sizeof b, f);
        std::fclose(f);
    }
    return DisplaySettings::FromBytes(b);
}

bool ClientConfig::WriteDisplay(const std::string& path, const DisplaySettings& display)
{
    // "r+b" neither creates nor truncates, so the login fields before the display bytes survive.
    std::FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    uint8_t b[4];
    display.ToBytes(b);
    bool ok = std::fseek(f, static_cast<long>(kDisplayAt), SEEK_SET) == 0 && std::fwrite(b, 1, sizeof b, f) == sizeof b;
    // fclose stands first so that the file is closed even after a failed write; its result counts
    // because buffered bytes may reach the disk only here.
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace kestrin
