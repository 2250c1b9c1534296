/*
 * Defines the two globals zeroed, so no tell is pending initially.
 */
#include "kestrin/session/game/PendingTell.h"

namespace kestrin {

int32_t PendingTellFrom = 0;
char PendingTellName[80] = {};

}  // namespace kestrin
