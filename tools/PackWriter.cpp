/*
 * Gathers archive members in memory and lays them out as one block of bytes. Add checks a name,
 * picks packed or plain storage and keeps the result; Build computes the offsets and copies
 * everything out; WriteFile saves what Build returns. Members appear in the order they were added.
 * Build changes nothing, so more members can be added afterwards and the archive built again.
 */
#include "tools/PackWriter.h"

#include "tools/LzwEncoder.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>

namespace {

constexpr char kHeaderTag[16] = {'D', 'V', 'P', 'K', 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

// Writes the lowest byte first whatever the host's byte order: 2100 (0x834) becomes 34 08 00 00.
// The caller must have sized out to hold at + 4 bytes.
void PutInt32(std::vector<uint8_t>& out, std::size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
    }
}

} // namespace

// Folding goes byte by byte, so the second byte of a GBK pair changes too when it lies in A to Z.
// The key serves for comparison only; the stored name keeps its case.
std::string PackWriter::CompareKey(const std::string& name)
{
    std::string key = name;
    for (char& c : key) {
        if (c == '/') {
            c = '\\';
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

bool PackWriter::Add(const std::string& name, std::vector<uint8_t> data, Packing packing, std::string* error)
{
    if (name.empty()) {
        SetError(error, "empty member name");
        return false;
    }
    // A name may fill at most 1023 of the field's 1024 bytes, which leaves room for a closing
    // zero.
    if (name.size() >= kNameField) {
        SetError(error, "member name longer than 1023 bytes: " + name.substr(0, 64) + "...");
        return false;
    }
    if (name.find('\0') != std::string::npos) {
        SetError(error, "member name holds a NUL byte");
        return false;
    }
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        SetError(error, "member too large: " + name);
        return false;
    }
    if (members_.size() >= kMaxEntries) {
        SetError(error, "more than 200000 members");
        return false;
    }
    std::string key = CompareKey(name);
    // The reader would only ever find the first of two such names.
    if (std::find(keys_.begin(), keys_.end(), key) != keys_.end()) {
        SetError(error, "duplicate member name: " + name);
        return false;
    }

    Member member;
    member.name = name;
    std::replace(member.name.begin(), member.name.end(), '/', '\\');
    // Must be taken before data is moved from below.
    member.unpackedLength = static_cast<uint32_t>(data.size());
    member.packed = false;
    if (packing != Packing::Stored && !data.empty()) {
        std::vector<uint8_t> codes = LzwEncoder::Encode(data);
        // Equal lengths make the reader copy the codes as they stand.
        const bool usable = codes.size() != data.size() &&
                            codes.size() <= static_cast<std::size_t>(std::numeric_limits<int32_t>::max());
        // If 100 bytes encode to 120, Lzw keeps the 120 and Auto stores the plain 100. If they
        // encode to exactly 100, both store them plain.
        if (usable && (packing == Packing::Lzw || codes.size() < data.size())) {
            member.stored = std::move(codes);
            member.packed = true;
        }
    }
    if (!member.packed) {
        member.stored = std::move(data);
    }
    members_.push_back(std::move(member));
    keys_.push_back(std::move(key));
    return true;
}

std::vector<uint8_t> PackWriter::Build(std::string* error) const
{
    if (members_.empty()) {
        SetError(error, "an archive needs at least one member");
        return {};
    }
    // Two members of 10 and 5 stored bytes: the data starts at 20 + 2 * 1040 = 2100, the members
    // lie at 2100 and 2110, and the total is 2115.
    std::size_t total = kHeaderSize + members_.size() * kEntrySize;
    for (const Member& member : members_) {
        total += member.stored.size();
    }
    // Checked before any offset is narrowed to 32 bits below.
    if (total > static_cast<std::size_t>(std::numeric_limits<int32_t>::max())) {
        SetError(error, "archive larger than 2 GiB: offsets would not fit");
        return {};
    }

    // The zero fill also ends and pads each name, as only the name's own bytes are copied into its
    // field.
    std::vector<uint8_t> out(total, 0);
    std::memcpy(out.data(), kHeaderTag, sizeof kHeaderTag);
    PutInt32(out, 16, static_cast<uint32_t>(members_.size()));
    std::size_t offset = kHeaderSize + members_.size() * kEntrySize;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        const Member& member = members_[i];
        const std::size_t entry = kHeaderSize + i * kEntrySize;
        std::memcpy(out.data() + entry, member.name.data(), member.name.size());
        PutInt32(out, entry + kNameField, member.packed ? 1u : 0u);
        PutInt32(out, entry + kNameField + 4, static_cast<uint32_t>(offset));
        PutInt32(out, entry + kNameField + 8, member.unpackedLength);
        PutInt32(out, entry + kNameField + 12, static_cast<uint32_t>(member.stored.size()));
        if (!member.stored.empty()) {
            std::memcpy(out.data() + offset, member.stored.data(), member.stored.size());
        }
        offset += member.stored.size();
    }
    return out;
}

// The archive is built before the file is opened, so a failed build leaves an existing file
// untouched.
bool PackWriter::WriteFile(const std::string& path, std::string* error) const
{
    const std::vector<uint8_t> bytes = Build(error);
    // A successful build holds at least the header and one record, so empty always means failure,
    // and Build has already set the reason.
    if (bytes.empty()) {
        return false;
    }
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        SetError(error, "cannot create " + path);
        return false;
    }
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing here brings out write errors that would otherwise pass unnoticed when the stream
    // closes.
    if (!file.flush()) {
        SetError(error, "cannot write " + path);
        return false;
    }
    return true;
}
