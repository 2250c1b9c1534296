/*
 * Defines two globals, a number and a name buffer, both zeroed.
 */
#include "PendingTell.h"

int32_t PendingTellFrom = 0;
char PendingTellName[80] = {};
