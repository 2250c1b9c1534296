#pragma once
// The scratch program folder made ready for the game-data readers: no
// data.pk open, no index held, traces dropped.
#include "fuzz/ScratchFolder.h"

// Empties the folder and forgets the index and the open data.pk.
const ScratchFolder& FreshViewFolder();
