#pragma once
#include "platform/audio/SongOutput.h"

#include <atomic>

#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

// Songs through FluidSynth with a General MIDI sound font: FluidSynth's own file
// player reads and times them.
class MidiPlayer : public SongOutput {
public:
    static constexpr int kStopPollMs = 50;
    static constexpr const char* kDefaultSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
    static constexpr const char* kFallbackSoundFont = "/usr/share/sounds/sf2/default-GM.sf2";

    struct Options {
        std::string driver;    // FluidSynth audio driver; empty: its default
        std::string fileName;  // output file of the "file" driver
        std::string soundFont; // empty: the Debian General MIDI font
        float gain = 0.5f;     // synthesizer gain at full volume
    };

    MidiPlayer() = default;
    explicit MidiPlayer(Options options) : options_(std::move(options)) {}
    ~MidiPlayer() override;

    bool Open(std::string* error) override;
    Result Play(const std::vector<uint8_t>& song, const StopWait& stopWait, std::string* error) override;
    void SetVolume(float level) override;
    void Close();

    // Routes FluidSynth's log to the refusal texts (once). A program object that
    // outlives main calls it while it is made, so what it needs outlives it.
    static void InstallLog();

    // Silences every channel at once and resets the controllers.
    void AllNotesOff();
    // Voices sounding now (0 when silent).
    int ActiveVoices() const;

private:
    Options options_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::atomic<float> level_{1.0f};
};
