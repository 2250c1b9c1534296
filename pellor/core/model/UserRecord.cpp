/*
 * Fills a user from its record text; Kind plays no part in the reading.
 */
#include "pellor/core/model/UserRecord.h"

namespace pellor {

UserRecord::UserRecord(const ServerRecord& source)
{
    UserRecord::SetText(source.Text);
}

UserRecord::~UserRecord() = default;

// Leaves out the base assignment, so the target keeps its Text and Kind.
UserRecord& UserRecord::operator=(const UserRecord& other)
{
    UserIdText = other.UserIdText;
    UserId = other.UserId;
    UserName = other.UserName;
    return *this;
}

int UserRecord::SetText(const std::string& text)
{
    Text = text;
    UserId = GetInt64("U");
    UserName = GetValue("N");
    UserIdText = GetValue("I");
    // Still the earlier value, 0 on a new record.
    return Kind;
}

}  // namespace pellor
