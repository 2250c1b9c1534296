#pragma once
#include "pellor/patterns/IniSection.h"

#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

namespace pellor {

// The script and room files' own INI reader: the whole file is read once,
// names match without regard to ASCII case, and every key found by a lookup
// is taken out, so a repeated key is read in file order.
class IniReader {
public:
    static constexpr std::size_t kFieldBytes = 511;  // kept of a path, name or value
    static constexpr std::size_t kLookupBytes = 127; // kept of a name looked up

    // path: a file-system path; one longer than kFieldBytes reads as no file.
    explicit IniReader(std::string_view path);
    virtual ~IniReader() = default;
    // The name index points into the sections: a copy would point into these.
    IniReader(const IniReader&) = delete;
    IniReader& operator=(const IniReader&) = delete;

    // A file that cannot be opened leaves no sections.
    void Parse();

    IniSection* FindSection(std::string_view section);
    std::string GetValue(std::string_view section, std::string_view key);
    // The section stays even when its last key is read.
    std::string GetKeyInSection(IniSection* section, std::string_view key);
    void RemoveSection(IniSection* section);

    const std::list<IniSection>& Sections() const { return Sections_; }

private:
    static std::string LookupName(std::string_view name);
    static std::string TakeKey(IniSection& section, const std::string& key, bool& found);
    void ParseLine(std::string_view line);

    std::string Path;
    bool PathTooLong = false;
    std::list<IniSection> Sections_;
    // The sections of each name in file order, so a lookup in a file of
    // thousands of sections does not walk them all.
    std::unordered_map<std::string, std::list<std::list<IniSection>::iterator>> ByName_;
};

}  // namespace pellor
