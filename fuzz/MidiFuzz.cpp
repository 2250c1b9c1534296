// A song file read into events: a refused song leaves none; a read one is in
// time order and holds only channel messages.
#include "fuzz/FuzzCheck.h"
#include "kestrin/sound/MidiSong.h"

#include <cstdint>
#include <vector>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t> bytes(data, data + size);
    std::vector<MidiEvent> events;
    const bool parsed = MidiSong::Parse(bytes, events, nullptr);
    FuzzCheck(parsed == !events.empty(), "a song is read exactly when it has events");
    for (std::size_t i = 0; i < events.size(); ++i) {
        const uint32_t status = events[i].message & 0xFF;
        FuzzCheck(status >= 0x80 && status < 0xF0, "only channel messages");
        FuzzCheck(events[i].message >> 24 == 0, "at most two data bytes");
        FuzzCheck(events[i].tempo == 0, "no tempo left in the song");
        FuzzCheck(i == 0 || events[i - 1].time <= events[i].time, "events in time order");
    }
    return 0;
}
