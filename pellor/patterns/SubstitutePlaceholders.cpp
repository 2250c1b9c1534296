#include "pellor/patterns/SubstitutePlaceholders.h"

namespace pellor {

namespace {

// Left to right, never rescanning what was put in.
void ReplaceAll(std::string& text, std::string_view what, std::string_view with)
{
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

void SubstitutePlaceholders(std::string& text, std::string_view name, std::string_view id,
                            std::string_view tie, bool isPattern, bool keepR)
{
    // '$' and the wildcard bytes are below 0x40, so they never sit inside a
    // double-byte character.
    if (!name.empty())
        ReplaceAll(text, "$Name", name);
    if (!id.empty())
        ReplaceAll(text, "$ID", id);
    if (!tie.empty())
        ReplaceAll(text, "$tie", tie);
    if (!isPattern)
        return;
    if (text.empty() || text[0] != 'R') {
        ReplaceAll(text, "?", ".");
        ReplaceAll(text, "*", ".*");
    } else if (!keepR) {
        text.erase(0, 1);
    }
}

}  // namespace pellor
