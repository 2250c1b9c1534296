/*
 * Carries the parties, values and texts of a fight action; ObjectContainer::ApplyFightEvent copies
 * VictimStatus to the victim, and ActorAp and ActorMp to the actor.
 */
#pragma once
// One fight action (kind 22).
#include "pellor/core/model/ServerRecord.h"

namespace pellor {

class FightRecord : public ServerRecord {
public:
    int64_t ActorId = 0;
    int64_t VictimId = 0;
    int64_t Damage = 0;
    int32_t ActorAp = 0;
    int32_t VictimStatus = 0;
    int64_t ActorMp = 0;
    std::string FightText;
    std::string Message;

    FightRecord() = default;
    explicit FightRecord(const ServerRecord& source);
    ~FightRecord() override;

    void Fill(const ServerRecord& source);
};

}  // namespace pellor
