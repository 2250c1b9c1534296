#pragma once
// One entry of a character's talk or ask menu (kind 27).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class TalkItemRecord : public ServerRecord {
public:
    std::string ItemName;
    std::string ItemText;

    TalkItemRecord() = default;
    explicit TalkItemRecord(const ServerRecord& source);
    ~TalkItemRecord() override;

    int SetText(const std::string& text) override;
    // The menu line "name:text"; hides the record's Text field, which stays
    // reachable as ServerRecord::Text. Parses the kind again.
    virtual std::string Text();
};

}  // namespace pellor
