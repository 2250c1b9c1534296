/*
 * Holds the exit's destructor; its data lives in PropertySet.
 */
#include "kestrin/session/model/RoomExit.h"

namespace kestrin {

RoomExit::~RoomExit() = default;

}  // namespace kestrin
