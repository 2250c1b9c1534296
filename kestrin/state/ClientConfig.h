#pragma once
// client.cfg: the fixed 196-byte record of the login choices, with the
// display choices inside it. No password is ever stored.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "kestrin/state/DisplaySettings.h"

namespace kestrin {

struct LoginConfig {
    std::string account;
    int32_t useCard = 0;
    std::string cardAccount;
    int32_t useProxy = 0;
    std::string proxyHost;
    int32_t proxyPort = 0;
    std::string proxyUser;
    DisplaySettings display;
};

class ClientConfig {
public:
    static constexpr std::size_t kFileSize = 196;
    static constexpr std::size_t kAccountAt = 0, kAccountSize = 40;
    static constexpr std::size_t kUseCardAt = 40;
    static constexpr std::size_t kCardAccountAt = 44, kCardAccountSize = 40;
    static constexpr std::size_t kUseProxyAt = 84;
    static constexpr std::size_t kProxyHostAt = 88, kProxyHostSize = 64;
    static constexpr std::size_t kProxyPortAt = 152;
    static constexpr std::size_t kProxyUserAt = 156, kProxyUserSize = 28; // up to the display bytes
    static constexpr std::size_t kDisplayAt = 184;
    static constexpr const char* kFileName = "client.cfg";

    using Bytes = std::array<uint8_t, kFileSize>;

    // What a machine without the file starts with.
    static LoginConfig Defaults();
    // Bytes past the end of a short file read as zero.
    static LoginConfig Decode(const uint8_t* bytes, std::size_t count);
    // An account longer than its field is the caller's to refuse; here it is
    // cut to the field. Other texts are cut on a character boundary.
    static Bytes Encode(const LoginConfig& config);

    // False when the file is missing (config gets the defaults).
    static bool Read(const std::string& path, LoginConfig& config);
    // Written to a temporary beside it and renamed over it, so a failed
    // write never leaves half a file.
    static bool Write(const std::string& path, const LoginConfig& config);

    // The display bytes alone; a missing file reads as zero.
    static DisplaySettings ReadDisplay(const std::string& path);
    // In place, only when the file exists.
    static bool WriteDisplay(const std::string& path, const DisplaySettings& display);
};

}  // namespace kestrin
