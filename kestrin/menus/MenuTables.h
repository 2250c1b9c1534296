#pragma once
// The client's own tables for the menus: basic skill kinds offered for
// enabling, the kinds that combine into one unarmed set, channel labels.
#include <string>
#include <string_view>

namespace kestrin {

class MenuTables {
public:
    static constexpr int kSkillKindCount = 27;
    static const char* const kSkillKinds[kSkillKindCount];
    static bool IsUnarmedKind(std::string_view kind);
    // Empty for a verb without a label.
    static std::string ChannelLabel(std::string_view verb);
};

}  // namespace kestrin
