#pragma once
#include "pellor/core/stream/FilePathParts.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pellor {

// The login profile: section "Login" of a profile file naming the server,
// the account and the start-up switches. Paths are GBK text.
class LoginProfile {
public:
    enum class Fault {
        None,
        MissingServer,
        MissingId,
        UnsupportedScheme, // a PassWord enciphered with a scheme we cannot read
    };

    explicit LoginProfile(std::string_view path = {});
    virtual ~LoginProfile() = default;

    void SetPath(std::string_view path);

    // True when the profile is valid; otherwise LastFault() says why.
    bool Load();
    Fault LastFault() const { return lastFault_; }

    // A PassWord value without its lead byte, scheme byte first; nullopt for
    // an unknown scheme.
    static std::optional<std::string> DecodePassword(std::string_view value, std::string_view id);
    // The PassWord value that SavePassword writes, or nullopt when the
    // password cannot be stored (too long, or a byte that enciphers to one
    // the profile file cannot hold).
    static std::optional<std::string> EncodePassword(std::string_view password, std::string_view id);

    // Writes Password enciphered under Id; non-zero only when the file reads
    // back the same password.
    int SavePassword() const;

    static constexpr std::size_t kValueBuffer = 260;
    static constexpr std::size_t kMaxSavedPassword = 125;

    std::string Password;
    std::string Id;
    int32_t Port = 0;
    std::string Server;
    std::string ScriptPath;
    bool TriggersOn = false;
    bool LoopOn = false;
    bool ExpStatsOn = false;
    bool AntiIdleOn = false;
    bool AutoClearOn = false;
    bool AntiStallOn = false;
    bool SilentOn = false;
    bool MinimizeOn = false;
    bool RecordOn = false;
    bool SaveVariablesOn = false;
    bool DebugOn = false;
    std::string RoomFilePath;
    FilePathParts Paths;
    std::string ProxyHost;
    int32_t ProxyPort = 0;
    std::string ProxyUser;
    std::string ProxyPassword;

private:
    std::string FilePath() const;
    std::string Read(const char* key) const;
    void ReadSwitch(const char* key, bool& flag) const;

    Fault lastFault_ = Fault::None;
};

}  // namespace pellor
