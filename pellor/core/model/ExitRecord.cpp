/*
 * Takes over a record's text, parses its kind and, for kind 24, fills the exit text and room id.
 */
#include "pellor/core/model/ExitRecord.h"

namespace pellor {

ExitRecord::ExitRecord(const ServerRecord& source)
{
    ExitRecord::SetText(source.Text);
}

ExitRecord::~ExitRecord() = default;

int ExitRecord::SetText(const std::string& text)
{
    Text = text;
    if (ParseKind() == 24) {
        ExitText = GetValue("D");
        RoomId = GetInt64("R");
    }
    return Kind;
}

}  // namespace pellor
