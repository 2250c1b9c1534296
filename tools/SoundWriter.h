#pragma once
// Bytes of sound files for the generated data and for tests: 16-bit PCM WAVs
// with the canonical 44-byte header, and Standard MIDI Files.
#include <cstdint>
#include <initializer_list>
#include <vector>

class SoundWriter {
public:
    static constexpr int kSampleRate = 22050;
    static constexpr int kDivision = 96;

    struct Note {
        int hertz; // 0: noise
        int milliseconds;
    };
    // Mono square waves and noise, each fading out; integer maths only, so the
    // bytes are the same everywhere.
    static std::vector<uint8_t> Wave(const std::vector<Note>& notes);

    // One track's events; every event starts with its delta time.
    class Track {
    public:
        void Tempo(uint32_t microsecondsPerQuarter, uint32_t delta = 0);
        void Program(int channel, int program);
        // Each key sounds for `ticks`; the note off is a note on with velocity 0
        // under running status.
        void Notes(int channel, const std::vector<int>& keys, uint32_t ticks, int velocity);
        // A system-exclusive message (0xF0, its length, the bytes).
        void SysEx(const std::vector<uint8_t>& body);
        // Silences the channel at once (all sound off), so a song ends without a tail.
        void SoundOff(int channel, uint32_t delta = 0);
        void Raw(std::initializer_list<uint8_t> bytes);
        // "MTrk", length, the events and an end-of-track event.
        std::vector<uint8_t> Chunk() const;

    private:
        void Delta(uint32_t ticks);
        std::vector<uint8_t> bytes_;
    };
    static std::vector<uint8_t> Midi(int format, const std::vector<Track>& tracks, int division = kDivision);

    static void PutVarLength(std::vector<uint8_t>& out, uint32_t value);
    static void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes);
    static void PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes);
};
