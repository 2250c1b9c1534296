/*
 * Defines the program-wide flags, which all start at 0.
 */
#include "kestrin/state/ProgramFlags.h"

namespace kestrin {

int AppActive = 0;
int SessionStarted = 0;
int PreLoginRender = 0;
int SceneEntered = 0;
int ClientClosing = 0;
int ManualReconnect = 0;

}  // namespace kestrin
