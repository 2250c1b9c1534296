#pragma once
#include <array>
#include <string>

namespace platform {

// The scramble key of the game server. Clients and the stand-in server read
// it from "protocol.key" beside the program, so a user can point the clients
// at a real server without rebuilding; the compiled-in default is the same
// in all programs.
//
// File form (blank lines and '#' comments allowed):
//   standard = 15 hex bytes, none zero
//   graphic_order = the 15 indices 0..14, each once, in the order that builds
//                   the graphic-line key from the standard key
class ProtocolKey {
public:
    static constexpr int kLength = 15;
    using Bytes = std::array<unsigned char, kLength>;

    static ProtocolKey Default();
    // Reads a key file; on any fault returns the default and sets *error.
    static ProtocolKey Load(const std::string& path, std::string* error = nullptr);
    // "protocol.key" in the program folder, or the default when absent.
    static ProtocolKey FromProgramFolder(std::string* error = nullptr);
    static const char* FileName() { return "protocol.key"; }

    const Bytes& Standard() const { return standard_; }
    const Bytes& GraphicOrder() const { return order_; }
    Bytes GraphicKey() const;

    bool operator==(const ProtocolKey&) const = default;

private:
    Bytes standard_{};
    Bytes order_{};
};

}  // namespace platform
