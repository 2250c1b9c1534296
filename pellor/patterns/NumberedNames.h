#pragma once
// The numbered names a script or room file holds ("share_3", "out12", "7"),
// so that a count read from the file walks only the numbers written there:
// a mistyped count of two thousand million costs no more than the file's
// own lines, and names past the count are still left unread.
#include "pellor/patterns/IniReader.h"
#include "pellor/patterns/IniSection.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class NumberedNames {
public:
    static NumberedNames OfSections(const IniReader& reader);
    static NumberedNames OfKeys(const IniSection& section);

    // The numbers 1 .. count for which prefix followed by the number (as
    // "%d" writes it) names a section or key, ascending, each once. The
    // prefix matches as the reader's lookups do, without regard to case.
    std::vector<int32_t> UpTo(std::string_view prefix, int32_t count) const;

private:
    void Add(const std::string& name);
    void Sort();

    std::map<std::string, std::vector<int32_t>, std::less<>> numbers_;
};

}  // namespace pellor
