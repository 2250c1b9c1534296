#pragma once
// The commands that create, change, list and remove script variables
// ("!set", "!sset", "!unset", "!unsetall"). Each returns the texts to print,
// in order; the caller prints them as command messages.
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

class VariableCommand {
public:
    using Table = std::unordered_map<std::string, std::string>;
    // The function library's "setat": (argument text, its fields) -> result.
    using SetAt = std::function<std::string(const std::string&, const std::vector<std::string>&)>;
    // Whole-name regular-expression test for "!unset".
    using Matcher = std::function<bool(const std::string& name, const std::string& pattern)>;

    // command begins "!set" (silent false) or "!sset" (silent true).
    static std::vector<std::string> Set(Table& table, const std::string& command, bool silent, bool debug,
                                        const SetAt& setAt);
    // pattern has had its placeholders put in already.
    static std::vector<std::string> Unset(Table& table, const std::string& pattern, const Matcher& matches);
    static std::vector<std::string> UnsetAll(Table& table);

    static bool IsInternal(const std::string& name) { return !name.empty() && name[0] == '_'; }
    // atol: blanks, sign, digits; a signed 32-bit result.
    static int32_t ToNumber(const std::string& text);
};
