#include "kestrin/session/model/RoomExit.h"

RoomExit::~RoomExit() = default;
