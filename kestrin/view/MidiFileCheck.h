#pragma once
#include <cstdint>
#include <string>
#include <vector>

// What a song must pass before the player gets it: its size, the "MThd" header
// (length, track count, a ticks-per-quarter division) and the head of every
// declared track chunk inside the file. The events themselves are the player's.
class MidiFileCheck {
public:
    static constexpr int64_t kMinSize = 14;
    static constexpr int64_t kMaxSize = 8 * 1024 * 1024;
    static constexpr int kMaxTracks = 64;

    // Reads the whole file into bytes when it passes; false with the reason otherwise.
    static bool Load(const std::string& path, std::vector<uint8_t>& bytes, std::string* error);
    static bool Check(const std::vector<uint8_t>& bytes, std::string* error);
};
