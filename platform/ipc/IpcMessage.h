#pragma once
// One request between running copies and its answer; the text travels
// inside the message.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct IpcMessage {
    enum Type : uint32_t {
        kQueryAccount = 1,
        kRemoteCommand = 2,
        kRemoteSend = 3,
        kSelectTarget = 4,
        kClickQuickButton = 5,
        kRunMenuItem = 6,
        kQueryActionMenu = 7,
    };
    uint32_t type = 0;
    int32_t wparam = 0;
    int64_t lparam = 0;
    std::string text;

    static IpcMessage Make(uint32_t type, std::string text = {}, int32_t wparam = 0, int64_t lparam = 0)
    {
        return IpcMessage{type, wparam, lparam, std::move(text)};
    }

    // A frame: 32-bit length, then the fields, all little-endian.
    std::vector<uint8_t> Encode() const;
    static std::optional<IpcMessage> Decode(const std::vector<uint8_t>& payload);
};

struct IpcAnswer {
    int64_t result = 0;
    std::string text;

    std::vector<uint8_t> Encode() const;
    static std::optional<IpcAnswer> Decode(const std::vector<uint8_t>& payload);
};

}  // namespace platform
