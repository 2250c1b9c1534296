/*
 * Keeps the name and text of a menu entry and joins them into its menu line.
 */
#include "pellor/core/model/TalkItemRecord.h"

#include "pellor/core/model/TextFormat.h"

namespace pellor {

TalkItemRecord::TalkItemRecord(const ServerRecord& source)
{
    TalkItemRecord::SetText(source.Text);
}

TalkItemRecord::~TalkItemRecord() = default;

int TalkItemRecord::SetText(const std::string& text)
{
    // Qualified because this class's Text() method hides the field.
    ServerRecord::Text = text;
    if (ParseKind() == 27) {
        ItemName = GetValue("n");
        ItemText = GetValue("m");
    }
    return Kind;
}

std::string TalkItemRecord::Text()
{
    // One filled part is enough: name "a" alone gives "a:".
    if (ParseKind() != 27 || (ItemName.empty() && ItemText.empty()))
        return {};
    return FormatText("%s:%s", ItemName.c_str(), ItemText.c_str());
}

}  // namespace pellor
