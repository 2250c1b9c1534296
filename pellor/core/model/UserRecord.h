#pragma once
// One user of the online list or of a user lookup (kinds 25 and 34).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class UserRecord : public ServerRecord {
public:
    std::string UserName;
    std::string UserIdText;
    int64_t UserId = 0;

    UserRecord() = default;
    UserRecord(const UserRecord&) = default;
    explicit UserRecord(const ServerRecord& source);
    ~UserRecord() override;
    // Copies the user only, never the record text.
    UserRecord& operator=(const UserRecord& other);

    // Reads the user whatever the kind; the kind is left unparsed.
    int SetText(const std::string& text) override;
};

}  // namespace pellor
