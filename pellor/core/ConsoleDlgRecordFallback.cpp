#include "ConsoleDlg.h"

// Built only while no record dispatcher is part of the build: records are
// dropped, the connection and the console work as without a game.
void ConsoleDlg::HandleRecord(char* text) {}
