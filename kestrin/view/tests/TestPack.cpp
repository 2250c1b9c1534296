/*
 * Builds an archive image in memory and writes it out in one go: a 20-byte header with the entry
 * count at byte 16, one 1040-byte record per member, then the stored bytes in the same order.
 * Numbers are copied in the byte order of the host.
 */
#include "kestrin/view/tests/TestPack.h"

#include "tools/LzwEncoder.h"

#include <cstring>
#include <fstream>

namespace kestrin {

// Low byte first: code 300, which is 0x012C, becomes 2C 01.
std::vector<uint8_t> TestPack::Codes(const std::vector<uint16_t>& codes)
{
    std::vector<uint8_t> out;
    for (uint16_t c : codes) {
        out.push_back(static_cast<uint8_t>(c & 0xFF));
        out.push_back(static_cast<uint8_t>(c >> 8));
    }
    return out;
}

void TestPack::AddPacked(const std::string& name, const std::string& text)
{
    Member m{name, LzwEncoder::Encode(Bytes(text)), 1, static_cast<int32_t>(text.size())};
    Add(std::move(m));
}

void TestPack::Write(const std::string& path, std::optional<int32_t> countOverride, std::size_t truncateTo) const
{
    std::vector<uint8_t> file(20, 0);
    int32_t count = countOverride.value_or(static_cast<int32_t>(members_.size()));
    std::memcpy(file.data() + 16, &count, 4);
    int32_t offset = static_cast<int32_t>(20 + 1040 * members_.size());
    for (const Member& m : members_) {
        uint8_t rec[1040] = {};
        // At most 1023 bytes are copied into the zeroed record, so the name keeps its terminating
        // zero.
        std::memcpy(rec, m.name.data(), std::min<std::size_t>(m.name.size(), 1023));
        int32_t unpacked = m.unpackedLength < 0 ? static_cast<int32_t>(m.stored.size()) : m.unpackedLength;
        int32_t stored = static_cast<int32_t>(m.stored.size());
        // The shift alters the recorded value alone. The running offset stays true, so the members
        // after a broken one can still be found.
        int32_t recorded = offset + m.offsetShift;
        std::memcpy(rec + 1024, &m.compressed, 4);
        std::memcpy(rec + 1028, &recorded, 4);
        std::memcpy(rec + 1032, &unpacked, 4);
        std::memcpy(rec + 1036, &stored, 4);
        file.insert(file.end(), rec, rec + sizeof rec);
        offset += stored;
    }
    for (const Member& m : members_)
        file.insert(file.end(), m.stored.begin(), m.stored.end());
    if (truncateTo)
        file.resize(truncateTo);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()),
                                                static_cast<std::streamsize>(file.size()));
}

}  // namespace kestrin
