/*
 * Screens a song file before its bytes are handed on. Load bounds the size before it allocates,
 * reads the file and passes the data to Check, which walks from the header through the track
 * chunks by their declared lengths. A failed test goes through Fail, which records the reason and
 * returns false, and the caller's bytes are filled only after the last test.
 */
#include "kestrin/view/MidiFileCheck.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// The first byte is the highest: 01 E0 gives 1 * 256 + 224 = 480. The caller must make sure that
// width bytes exist from at on.
uint32_t BigEndian(const std::vector<uint8_t>& b, std::size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | b[at + i];
    return value;
}

} // namespace

bool MidiFileCheck::Load(const std::string& path, std::vector<uint8_t>& bytes, std::string* error)
{
    bytes.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Fail(error, "cannot open");
    if (size < static_cast<uintmax_t>(kMinSize) || size > static_cast<uintmax_t>(kMaxSize))
        return Fail(error, "size " + std::to_string(size) + " outside 14 to 8388608 bytes");
    // The deleter closes the file on each return below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return Fail(error, "cannot open");
    std::vector<uint8_t> data(static_cast<std::size_t>(size));
    if (std::fread(data.data(), 1, data.size(), file.get()) != data.size())
        return Fail(error, "short read");
    if (!Check(data, error))
        return false;
    bytes = std::move(data);
    return true;
}

bool MidiFileCheck::Check(const std::vector<uint8_t>& b, std::string* error)
{
    const uint64_t size = b.size();
    if (size < static_cast<uint64_t>(kMinSize) || size > static_cast<uint64_t>(kMaxSize))
        return Fail(error, "size outside 14 to 8388608 bytes");
    if (std::memcmp(b.data(), "MThd", 4) != 0)
        return Fail(error, "no MThd header");
    const uint32_t headerLength = BigEndian(b, 4, 4);
    if (headerLength < 6)
        return Fail(error, "header length " + std::to_string(headerLength) + " below 6");
    // The 14-byte minimum covers this field and the division, bytes 10 to 13.
    const uint32_t tracks = BigEndian(b, 10, 2);
    if (tracks < 1 || tracks > static_cast<uint32_t>(kMaxTracks))
        return Fail(error, "track count " + std::to_string(tracks) + " outside 1 to 64");
    const uint32_t division = BigEndian(b, 12, 2);
    if (division == 0 || (division & 0x8000) != 0)
        return Fail(error, "division " + std::to_string(division) + " is not ticks per quarter note");
    // In 64 bits, because a header length near 2^32 would wrap to a small offset and pass the next
    // bounds test.
    uint64_t at = 8 + static_cast<uint64_t>(headerLength);
    for (uint32_t t = 0; t < tracks; ++t) {
        const std::string which = "track " + std::to_string(t + 1);
        if (at + 8 > size)
            return Fail(error, which + ": chunk head past the end");
        if (std::memcmp(b.data() + at, "MTrk", 4) != 0)
            return Fail(error, which + ": not an MTrk chunk");
        // A chunk at 14 that declares 100 bytes ends at 122, where the next one must begin.
        const uint64_t end = at + 8 + BigEndian(b, static_cast<std::size_t>(at) + 4, 4);
        if (end > size)
            return Fail(error, which + ": data past the end");
        at = end;
    }
    return true;
}
