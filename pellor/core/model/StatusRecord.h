#pragma once
// The fight and status values of one person (kind 11); kind 12 names an
// object that left and the object that held it.
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class StatusRecord : public ServerRecord {
public:
    int64_t HolderId = 0;
    int64_t ObjectId = 0;
    int32_t Team = -1;
    int32_t Status = 0;
    int32_t Ap = 0;
    int32_t ValueU = 0;
    int32_t ValueI = 0;

    StatusRecord() = default;
    StatusRecord(const StatusRecord&) = default;
    StatusRecord& operator=(const StatusRecord&) = default;
    explicit StatusRecord(const ServerRecord& source);
    ~StatusRecord() override;

    int SetText(const std::string& text) override;
};

}  // namespace pellor
