#pragma once
#include <cstdint>

namespace kestrin {

// One event of a parsed song. While a song is read, time is the event's tick in
// its track and a tempo change has message 0 and its tempo; in the finished
// song time is in milliseconds from the start and tempo is 0.
struct MidiEvent {
    uint32_t time = 0;
    uint32_t message = 0; // status | data1 << 8 | data2 << 16
    uint32_t tempo = 0;   // microseconds per quarter note
};

}  // namespace kestrin
