// One record read as every record class of the text client, each formatted
// for its list row, and applied to an object and to the own character.
#include "pellor/core/model/ExitRecord.h"
#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/GameObject.h"
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/model/SkillRecord.h"
#include "pellor/core/model/SpellRecord.h"
#include "pellor/core/model/StatusRecord.h"
#include "pellor/core/model/TalkItemRecord.h"
#include "pellor/core/model/UserRecord.h"

#include <cstdint>
#include <string>

using namespace pellor;

// The input is parsed once into a server record, and every model object below is built from that
// same record whatever its kind says. Fields a class expects may therefore be absent or belong to
// another kind. No results are checked; the harness only runs the code.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ServerRecord record;
    // The string is built with its length, so zero bytes in the input are kept.
    record.SetText(std::string(reinterpret_cast<const char*>(data), size));
    record.ParseKind();
    record.GetInt64("T");
    record.IsNonZero("fight");

    ExitRecord exit(record);
    FightRecord fight(record);
    GoodsRecord goods(record);
    goods.FormatLine();
    goods.FormatCount();
    SkillRecord skill(record);
    skill.FormatLine();
    // The merge partner comes from the same record, so both sides start from equal fields.
    skill.MergeFrom(SkillRecord(record));
    SpellRecord spell(record);
    spell.DescribeUse();
    StatusRecord status(record);
    TalkItemRecord talk(record);
    talk.Text();
    UserRecord user(record);
    UserRecord userCopy;
    userCopy = user;

    GameObject object(record);
    object.GetDisplayName(true);
    object.GetDisplayName(false);
    object.GetTeamLine();

    PlayerCharacter player;
    player.ApplyStatus(record);
    player.ApplyEquipState(record);
    player.AddSkill(skill);
    player.AddStatusRecord(status);
    player.AddOrUpdateObject(object);
    player.GetTeamLine();
    // The status comes from the same record as the object just added, so the removal is tried on a
    // list that has been given a matching source.
    player.RemoveObject(status);
    player.Clear();
    return 0;
}
