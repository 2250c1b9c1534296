/*
 * Looks up a slot's display name in a fixed table.
 */
#include "kestrin/session/model/EquipSlotName.h"

namespace kestrin {

namespace {

const char* const kSlotNames[20] = {
    "无", "头", "左耳", "右耳", "耳", "颈", "左手", "右手", "手", "左腕",
    "右腕", "腕", "铠甲", "腰带", "靴子", "斗篷", "手套", "双手", "指环", "衣服",
};

} // namespace

const char* EquipSlotName(int slot)
{
    // Both bounds are checked before indexing: -1 and 20 give "".
    return slot >= 0 && slot < 20 ? kSlotNames[slot] : "";
}

}  // namespace kestrin
