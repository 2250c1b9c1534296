#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrin {

// Writes small data.pk files for tests.
class TestPack {
public:
    struct Member {
        std::string name;
        std::vector<uint8_t> stored;
        uint32_t compressed = 0;
        int32_t unpackedLength = -1; // -1: stored.size()
        int32_t offsetShift = 0;     // moves the recorded offset, for broken entries
    };

    static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
    static std::vector<uint8_t> Codes(const std::vector<uint16_t>& codes);

    void Add(Member m) { members_.push_back(std::move(m)); }
    void AddStored(const std::string& name, const std::string& text) { Add({name, Bytes(text)}); }
    void AddPacked(const std::string& name, const std::string& text);
    // The file; countOverride replaces the entry count, truncateTo cuts the file.
    void Write(const std::string& path, std::optional<int32_t> countOverride = {}, std::size_t truncateTo = 0) const;

private:
    std::vector<Member> members_;
};

}  // namespace kestrin
