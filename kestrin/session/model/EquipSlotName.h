#pragma once

namespace kestrin {

// Names of the equipment slots 0-19 (GBK); any other slot gives "".
const char* EquipSlotName(int slot);

}  // namespace kestrin
