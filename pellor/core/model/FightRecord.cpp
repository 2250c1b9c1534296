/*
 * Turns a server record into the fields of a fight action; for a kind other than 22 the text is
 * taken over and those fields keep their values.
 */
#include "pellor/core/model/FightRecord.h"

namespace pellor {

FightRecord::FightRecord(const ServerRecord& source)
{
    Fill(source);
}

FightRecord::~FightRecord() = default;

void FightRecord::Fill(const ServerRecord& source)
{
    Text = source.Text;
    if (ParseKind() != 22)
        return;
    ActorId = GetInt64("A");
    VictimId = GetInt64("V");
    VictimStatus = GetInt("S");
    Damage = GetInt64("D");
    ActorAp = GetInt("ap");
    ActorMp = GetInt64("m");
    FightText = GetValue("T");
    Message = GetValue("M");
}

}  // namespace pellor
