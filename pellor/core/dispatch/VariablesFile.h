#pragma once
// The variables file of a login: one "name value" line per user variable.
// Names beginning with '_' belong to the client and are never read or written.
#include <string>
#include <unordered_map>

namespace pellor {

class VariablesFile {
public:
    using Table = std::unordered_map<std::string, std::string>;

    // False when the file cannot be opened; the table is then unchanged.
    static bool Load(Table& table, const std::string& path);
    // Written to a temporary file beside the target and renamed over it, so a
    // failed write never truncates the old file. False (and *error) on any fault.
    static bool Save(const Table& table, const std::string& path, std::string* error = nullptr);
    // "<folder>vars<base name>.txt"; the folder ends in a separator.
    static std::string PathFor(const std::string& folder, const std::string& baseName);
};

}  // namespace pellor
