#pragma once
#include "kestrin/sound/MidiEvent.h"
#include "platform/audio/SongEvent.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {
using namespace ::platform;

// Standard MIDI Files read whole into the events of a song in time order. A
// damaged header or chunk head refuses the song; a track that breaks off keeps
// the events before the break.
class MidiSong {
public:
    static constexpr int64_t kMinSize = 14;
    static constexpr int64_t kMaxSize = 8 * 1024 * 1024;
    static constexpr int kMaxTracks = 64;
    static constexpr uint32_t kDefaultTempo = 500000;

    // true when the song holds at least one event to play; false with the reason otherwise.
    static bool ParseMidiFile(const std::string& path, std::vector<MidiEvent>& events, std::string* error = nullptr);
    static bool Parse(const std::vector<uint8_t>& bytes, std::vector<MidiEvent>& events, std::string* error = nullptr);
    // What the song output plays.
    static std::vector<SongEvent> ToSongEvents(const std::vector<MidiEvent>& events);
};

}  // namespace kestrin
