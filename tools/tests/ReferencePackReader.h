#pragma once
// Reads a data.pk image the way the client's reader is described to, for
// checking what the writer produced.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class ReferencePackReader {
public:
    struct Entry {
        std::string name;
        uint32_t flag = 0;
        int32_t offset = 0;
        int32_t unpackedLength = 0;
        int32_t storedLength = 0;
    };

    // False when the header or an index record is cut short or the count is
    // outside 1..200000.
    bool Parse(const std::vector<uint8_t>& pk);
    const std::vector<Entry>& Entries() const { return entries_; }
    // The member's bytes as the client would load them; nothing when the name
    // is unknown, a length is not positive or the member is damaged.
    std::optional<std::vector<uint8_t>> Load(const std::string& name) const;

private:
    std::vector<uint8_t> pk_;
    std::vector<Entry> entries_;
};
