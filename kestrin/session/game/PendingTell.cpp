#include "kestrin/session/game/PendingTell.h"

int32_t PendingTellFrom = 0;
char PendingTellName[80] = {};
