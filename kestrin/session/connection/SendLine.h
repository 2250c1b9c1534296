#pragma once
#include "kestrin/session/connection/LineSocket.h"

namespace kestrin {

// Sends text (cut at 1022 bytes, never inside a double-byte character) and a
// line feed. Keeps sending until every byte is out; false when the socket
// fails or the time-out (whole seconds, 3 when 0 or less) passes first.
bool SendLine(LineSocket& socket, const char* text, int timeoutSeconds);

}  // namespace kestrin
