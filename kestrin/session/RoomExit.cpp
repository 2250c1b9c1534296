/*
 * Defines the destructor out of line, in this one translation unit.
 */
#include "RoomExit.h"

RoomExit::~RoomExit() = default;
