#pragma once
// One exit of the current room (kind 24).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class ExitRecord : public ServerRecord {
public:
    std::string ExitText;
    int64_t RoomId = 0;

    ExitRecord() = default;
    explicit ExitRecord(const ServerRecord& source);
    ~ExitRecord() override;

    int SetText(const std::string& text) override;
};

}  // namespace pellor
