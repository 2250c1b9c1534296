#pragma once
// Plain tones in place of the PC speaker: square-edged sine tones
// synthesised in memory and played once through the 3D sound output, at
// the listener's own position. The device opens at the first tune.
#include "platform/audio/SoundBuffer3D.h"
#include "platform/audio/SoundDevice3D.h"
#include "platform/audio/WaveFile.h"

#include <vector>

namespace platform {

class TonePlayer {
public:
    struct Tone {
        int hertz;
        int milliseconds;
    };
    static constexpr int kSampleRate = 22050;

    // Mono 16-bit samples, one tone after the other.
    static WaveData Synthesise(const std::vector<Tone>& tones);

    // Starts the tones and returns; a tune still playing is cut off.
    // False with the reason when there is no sound output.
    bool Play(const std::vector<Tone>& tones, std::string* error);
    bool IsPlaying() const;
    void Close();

private:
    SoundDevice3D device_;
    SoundBuffer3D buffer_;
};

}  // namespace platform
