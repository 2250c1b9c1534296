#pragma once
// The local checks of a new account's form. Each gives "" when the value is
// accepted, else the message to show. Bytes are compared as unsigned values.
#include <string>
#include <string_view>

namespace kestrin {

class RegisterChecks {
public:
    static std::string CheckName(std::string_view name);
    static std::string CheckPassword(std::string_view password);
    static bool CheckEmail(std::string_view email);
    // In the order 力量, 体质, 智慧, 敏捷.
    static std::string CheckAttributes(int strength, int constitution, int wisdom, int agility);
};

}  // namespace kestrin
