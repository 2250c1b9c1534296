/*
 * Parse copies a whole pack image and turns its fixed-size index records into entries; Load then
 * finds one by folded name and copies or unpacks its bytes out of that copy. Parse stores offsets
 * and lengths as read, and Load checks them, so a bad range fails only the member asked for.
 */
#include "tools/tests/ReferencePackReader.h"

#include "tools/tests/ReferenceLzwDecoder.h"

#include <algorithm>

namespace {

int32_t Int32At(const std::vector<uint8_t>& bytes, std::size_t at)
{
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        // Widening before the shift keeps a high fourth byte out of the sign bit of an int. Bytes
        // 10 04 00 00 (hex) give 16 + 1024 = 1040.
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

std::string Fold(std::string name)
{
    for (char& c : name) {
        if (c == '/') {
            c = '\\';
        } else if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return name;
}

} // namespace

bool ReferencePackReader::Parse(const std::vector<uint8_t>& pk)
{
    pk_ = pk;
    entries_.clear();
    if (pk.size() < 20) {
        return false;
    }
    const int32_t count = Int32At(pk, 16);
    if (count < 1 || count > 200000) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        // Record 2 starts at 20 + 2 * 1040 = 2100.
        const std::size_t at = 20 + static_cast<std::size_t>(i) * 1040;
        if (at + 1040 > pk.size()) {
            return false;
        }
        Entry entry;
        const auto* name = reinterpret_cast<const char*>(pk.data() + at);
        // The search stops at 1023 characters, so a name field with no terminator cannot run into
        // the flag.
        entry.name.assign(name, std::find(name, name + 1023, '\0'));
        entry.flag = static_cast<uint32_t>(Int32At(pk, at + 1024));
        entry.offset = Int32At(pk, at + 1028);
        entry.unpackedLength = Int32At(pk, at + 1032);
        entry.storedLength = Int32At(pk, at + 1036);
        entries_.push_back(entry);
    }
    return true;
}

std::optional<std::vector<uint8_t>> ReferencePackReader::Load(const std::string& name) const
{
    const std::string wanted = Fold(name);
    const auto entry = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return Fold(e.name) == wanted; });
    // The sign tests come before the cast, which would turn a negative offset into a huge one.
    if (entry == entries_.end() || entry->unpackedLength <= 0 || entry->storedLength <= 0 || entry->offset < 0 ||
        static_cast<std::size_t>(entry->offset) + entry->storedLength > pk_.size()) {
        return std::nullopt;
    }
    const uint8_t* stored = pk_.data() + entry->offset;
    // Equal lengths mean a plain copy, even with the flag set.
    if (entry->flag != 0 && entry->unpackedLength != entry->storedLength) {
        ReferenceLzwDecoder decoder;
        ReferenceLzwDecoder::Result result =
            decoder.Decode(stored, static_cast<std::size_t>(entry->storedLength), static_cast<std::size_t>(entry->unpackedLength));
        if (!result.ended || !result.wellFormed || result.overran ||
            result.bytes.size() != static_cast<std::size_t>(entry->unpackedLength)) {
            return std::nullopt;
        }
        return result.bytes;
    }
    // Stored 10 and unpacked 12 gives ten bytes and two zeros; stored 12 and unpacked 10 drops the
    // last two.
    const auto length = static_cast<std::size_t>(std::min(entry->storedLength, entry->unpackedLength));
    std::vector<uint8_t> bytes(stored, stored + length);
    bytes.resize(static_cast<std::size_t>(entry->unpackedLength), 0);
    return bytes;
}
