#pragma once
#include "platform/audio/SongOutput.h"
#include "platform/audio/SongPacer.h"

#include <atomic>
#include <string>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_audio_driver_t fluid_audio_driver_t;

namespace platform {

// Songs through FluidSynth with a General MIDI sound font: the events are timed
// here and each message goes to the synthesizer as it falls due.
class MidiPlayer : public SongOutput {
public:
    static constexpr int kStopPollMs = SongPacer::kMaxWaitMs;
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
    Result Play(const std::vector<SongEvent>& song, const StopWait& stopWait, std::string* error) override;
    void SetVolume(float level) override;
    void Close();

    // Routes FluidSynth's log to the failure texts of Open (once). A program object that
    // outlives main calls it while it is made, so what it needs outlives it.
    static void InstallLog();

    // Silences every channel at once and resets the controllers.
    void AllNotesOff();
    // Hands one short message to the synthesizer; a note on with velocity 0 is a note off.
    void Send(uint32_t message);
    // Voices sounding now (0 when silent).
    int ActiveVoices() const;
    // The synthesizer while open, for a look at its channels.
    fluid_synth_t* Synth() const { return synth_; }

private:
    Options options_;
    fluid_settings_t* settings_ = nullptr;
    fluid_synth_t* synth_ = nullptr;
    fluid_audio_driver_t* driver_ = nullptr;
    std::atomic<float> level_{1.0f};
};

}  // namespace platform
