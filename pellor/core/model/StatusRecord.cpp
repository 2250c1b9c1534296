/*
 * Parses the record as soon as its text is set; kinds other than 11 and 12 leave the fields
 * untouched.
 */
#include "pellor/core/model/StatusRecord.h"

namespace pellor {

StatusRecord::StatusRecord(const ServerRecord& source)
{
    StatusRecord::SetText(source.Text);
}

StatusRecord::~StatusRecord() = default;

int StatusRecord::SetText(const std::string& text)
{
    Text = text;
    const int kind = ParseKind();
    if (kind != 11 && kind != 12)
        return kind;
    HolderId = GetInt64("E");
    ObjectId = GetInt64("T");
    if (kind == 11) {
        // Without tea the earlier team stays, -1 on a fresh record, while the values below fall to
        // 0.
        if (HasValue("tea"))
            Team = GetInt("tea");
        Ap = GetInt("ap");
        Status = GetInt("sta");
        ValueI = GetInt("i");
        ValueU = GetInt("u");
    }
    return kind;
}

}  // namespace pellor
