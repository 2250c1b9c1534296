#pragma once
// The commands that create, change, list and remove script variables
// ("!set", "!sset", "!unset", "!unsetall"). Each returns the texts to print,
// in order; the caller prints them as command messages.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellor {

class VariableCommand {
public:
    using Table = std::unordered_map<std::string, std::string>;
    // The function library's "setat": (argument text, its fields) -> result.
    using SetAt = std::function<std::string(const std::string&, const std::vector<std::string>&)>;

    // command begins "!set" (silent false) or "!sset" (silent true).
    static std::vector<std::string> Set(Table& table, const std::string& command, bool silent, bool debug,
                                        const SetAt& setAt);
    // The pattern is a script pattern (wildcards, or 'R' and a regular
    // expression) with the script's placeholders; it must match a whole name.
    static std::vector<std::string> Unset(Table& table, const std::string& pattern, const std::string& name,
                                          const std::string& id, const std::string& tie);
    static std::vector<std::string> UnsetAll(Table& table);

    static bool IsInternal(const std::string& name) { return !name.empty() && name[0] == '_'; }
    // atol: blanks, sign, digits; a signed 32-bit result.
    static int32_t ToNumber(const std::string& text);
};

}  // namespace pellor
