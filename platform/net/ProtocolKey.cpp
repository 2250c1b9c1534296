/*
 * Supplies the key from a settings file or from the compiled-in default. FromProgramFolder looks
 * for the file and leaves the parsing to Load, which trims each line, reads its values through
 * ReadList and checks the finished key as a whole. A fault at any step gives the complete default,
 * so a half-read key does not reach the caller.
 */
#include "platform/net/ProtocolKey.h"
#include "platform/fs/ProgramFolder.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {

namespace {

constexpr ProtocolKey::Bytes kDefaultStandard = {0x3A, 0x71, 0x5C, 0x2E, 0x6B, 0x13, 0x47, 0x58,
                                                0x24, 0x7D, 0x36, 0x4F, 0x1B, 0x62, 0x29};
constexpr ProtocolKey::Bytes kDefaultOrder = {7, 2, 11, 0, 14, 5, 9, 3, 12, 1, 8, 13, 4, 10, 6};

std::string Trim(const std::string& s)
{
    std::size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    std::size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Needs exactly kLength values between 0 and 255. On failure out may already be partly
// overwritten, which does no harm because Load then drops the whole key.
bool ReadList(const std::string& text, int base, ProtocolKey::Bytes& out)
{
    std::istringstream in(text);
    std::string tok;
    int n = 0;
    while (in >> tok) {
        // A sixteenth value is refused here, before it could be stored past the end of the array.
        if (n == ProtocolKey::kLength)
            return false;
        char* end = nullptr;
        long v = std::strtol(tok.c_str(), &end, base);
        // strtol stops at the first character it can't use, so "1G" in base 16 leaves end at the G
        // and is refused.
        if (*end != '\0' || v < 0 || v > 255)
            return false;
        out[n++] = static_cast<unsigned char>(v);
    }
    return n == ProtocolKey::kLength;
}

} // namespace

ProtocolKey ProtocolKey::Default()
{
    ProtocolKey k;
    k.standard_ = kDefaultStandard;
    k.order_ = kDefaultOrder;
    return k;
}

ProtocolKey ProtocolKey::Load(const std::string& path, std::string* error)
{
    auto fail = [&](const std::string& why) {
        if (error)
            *error = path + ": " + why;
        return Default();
    };
    std::ifstream in(path);
    if (!in)
        return fail("cannot be read");
    ProtocolKey k;
    bool haveStandard = false, haveOrder = false;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            return fail("line without '='");
        std::string name = Trim(line.substr(0, eq));
        std::string value = line.substr(eq + 1);
        if (name == "standard")
            haveStandard = ReadList(value, 16, k.standard_);
        else if (name == "graphic_order")
            haveOrder = ReadList(value, 10, k.order_);
        else
            return fail("unknown setting " + name);
        if ((name == "standard" && !haveStandard) || (name == "graphic_order" && !haveOrder))
            return fail(name + " needs exactly 15 values");
    }
    if (!haveStandard || !haveOrder)
        return fail("needs both standard and graphic_order");
    for (unsigned char b : k.standard_)
        if (b == 0)
            return fail("standard key holds a zero byte");
    // Fifteen indices, each below 15 and none repeated, must cover 0..14 completely, so no
    // separate search for a missing one is needed.
    bool seen[kLength] = {};
    for (unsigned char i : k.order_) {
        if (i >= kLength || seen[i])
            return fail("graphic_order is not an order of 0..14");
        seen[i] = true;
    }
    if (error)
        error->clear();
    return k;
}

ProtocolKey ProtocolKey::FromProgramFolder(std::string* error)
{
    std::string path = ProgramFolder::Join(FileName());
    // An absent file is a normal case and clears the error. A file that exists but can't be opened
    // goes on to Load, which reports it.
    if (access(path.c_str(), F_OK) != 0) {
        if (error)
            error->clear();
        return Default();
    }
    return Load(path, error);
}

// The order says where each byte comes from, not where it goes: an order starting 7, 2 makes g[0]
// = standard_[7] and g[1] = standard_[2].
ProtocolKey::Bytes ProtocolKey::GraphicKey() const
{
    Bytes g{};
    for (int i = 0; i < kLength; ++i)
        g[i] = standard_[order_[i]];
    return g;
}

}  // namespace platform
