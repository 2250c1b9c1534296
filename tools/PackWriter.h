#pragma once
// Builds a data.pk archive: a 20-byte header (16 free bytes, then the entry
// count), 1040-byte index records, then every member's bytes in index order.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class PackWriter {
public:
    enum class Packing {
        Stored, // always as is
        Lzw,    // LZW unless that would leave both lengths equal
        Auto,   // LZW only when it is smaller
    };

    static constexpr std::size_t kHeaderSize = 20;
    static constexpr std::size_t kEntrySize = 1040;
    static constexpr std::size_t kNameField = 1024;
    static constexpr std::size_t kMaxEntries = 200000;

    // name: GBK member path; '/' is stored as '\'. False (with a reason) for
    // an empty or over-long name, an embedded NUL, or a name that an earlier
    // member already has when compared as the reader does.
    bool Add(const std::string& name, std::vector<uint8_t> data, Packing packing, std::string* error = nullptr);

    std::size_t Count() const { return members_.size(); }

    // The whole archive; empty with a reason when it could not be laid out.
    std::vector<uint8_t> Build(std::string* error = nullptr) const;
    bool WriteFile(const std::string& path, std::string* error = nullptr) const;

    // The reader's view of a name: '/' as '\', ASCII letters folded.
    static std::string CompareKey(const std::string& name);

private:
    struct Member {
        std::string name;
        std::vector<uint8_t> stored;
        uint32_t unpackedLength;
        bool packed;
    };
    std::vector<Member> members_;
    std::vector<std::string> keys_;
};
