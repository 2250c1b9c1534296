#pragma once
#include <cstdint>

namespace platform {

// One message of a song ready to play, at its time from the song's start.
struct SongEvent {
    uint32_t timeMs;
    uint32_t message; // a short message: status | data1 << 8 | data2 << 16
};

}  // namespace platform
