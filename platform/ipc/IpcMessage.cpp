/*
 * Turns requests and answers into byte frames and back. Both Encode methods build a payload and
 * pass it to Frame, which puts the length in front. Both Decode methods take the payload with that
 * length already removed.
 */
#include "platform/ipc/IpcMessage.h"

namespace platform {

namespace {

// Writes the lowest byte first whatever the host's byte order: 0x0102 in 4 bytes becomes 02 01 00
// 00.
void Put(std::vector<uint8_t>& out, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

// The caller must have checked that at + bytes lies within in.
uint64_t Get(const std::vector<uint8_t>& in, std::size_t at, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i)
        value |= uint64_t(in[at + i]) << (8 * i);
    return value;
}

std::vector<uint8_t> Frame(std::vector<uint8_t> payload)
{
    std::vector<uint8_t> frame;
    Put(frame, payload.size(), 4);
    frame.insert(frame.end(), payload.begin(), payload.end());
    return frame;
}

} // namespace

std::vector<uint8_t> IpcMessage::Encode() const
{
    std::vector<uint8_t> payload;
    Put(payload, type, 4);
    Put(payload, uint32_t(wparam), 4);
    Put(payload, uint64_t(lparam), 8);
    payload.insert(payload.end(), text.begin(), text.end());
    return Frame(std::move(payload));
}

std::optional<IpcMessage> IpcMessage::Decode(const std::vector<uint8_t>& payload)
{
    // The fixed fields take 4 + 4 + 8 = 16 bytes. The text has no length of its own: it is
    // whatever follows, so exactly 16 bytes give an empty text.
    if (payload.size() < 16)
        return std::nullopt;
    IpcMessage m;
    m.type = uint32_t(Get(payload, 0, 4));
    m.wparam = int32_t(uint32_t(Get(payload, 4, 4)));
    m.lparam = int64_t(Get(payload, 8, 8));
    m.text.assign(payload.begin() + 16, payload.end());
    return m;
}

std::vector<uint8_t> IpcAnswer::Encode() const
{
    std::vector<uint8_t> payload;
    Put(payload, uint64_t(result), 8);
    payload.insert(payload.end(), text.begin(), text.end());
    return Frame(std::move(payload));
}

std::optional<IpcAnswer> IpcAnswer::Decode(const std::vector<uint8_t>& payload)
{
    if (payload.size() < 8)
        return std::nullopt;
    IpcAnswer a;
    a.result = int64_t(Get(payload, 0, 8));
    a.text.assign(payload.begin() + 8, payload.end());
    return a;
}

}  // namespace platform
