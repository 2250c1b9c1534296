/*
 * Turns a list of pitch and length pairs into one block of mono samples and plays it once, without
 * waiting for the end. Play opens the device if it is not open yet, drops the previous buffer,
 * then creates, places and starts the new one, stopping at the first non-zero code. Close releases
 * the buffer before the device.
 */
#include "platform/audio/TonePlayer.h"

#include <cmath>
#include <numbers>

namespace platform {

WaveData TonePlayer::Synthesise(const std::vector<Tone>& tones)
{
    WaveData wave;
    wave.channels = 1;
    wave.sampleRate = kSampleRate;
    wave.bitsPerSample = 16;
    wave.blockAlign = 2;
    for (const Tone& tone : tones) {
        // For 65 ms this is 22050 * 65 / 1000 = 1433 frames, and the ramp is min(716, 22 * 3) = 66
        // frames.
        const int frames = kSampleRate * tone.milliseconds / 1000;
        // Short ramps at both ends keep the tones from clicking.
        const int ramp = std::min(frames / 2, kSampleRate / 1000 * 3);
        for (int i = 0; i < frames; ++i) {
            double gain = 1.0;
            // The gain is 0 at the first frame and 0 again at the last, where frames - i - 1
            // reaches 0.
            if (ramp > 0 && i < ramp)
                gain = double(i) / ramp;
            else if (ramp > 0 && frames - i <= ramp)
                gain = double(frames - i - 1) / ramp;
            const double value = std::sin(2.0 * std::numbers::pi * tone.hertz * i / kSampleRate);
            wave.samples.push_back(int16_t(std::lround(value * gain * 12000.0)));
        }
    }
    return wave;
}

bool TonePlayer::Play(const std::vector<Tone>& tones, std::string* error)
{
    if (!device_.IsOpen()) {
        if (!device_.Open(error))
            return false;
        const float front[3] = {0, 0, -1}, top[3] = {0, 1, 0};
        if (!device_.SetListener(1.0f, front, top, error))
            return false;
    }
    buffer_.Release();
    const WaveData wave = Synthesise(tones);
    int code = buffer_.Create(wave, device_.Rolloff());
    if (code == 0)
        code = buffer_.SetPosition(0, 0, 0);
    if (code == 0)
        code = buffer_.Play(false);
    if (code != 0 && error)
        *error = SoundDevice3D::ErrorName(code);
    return code == 0;
}

bool TonePlayer::IsPlaying() const
{
    bool playing = false;
    return buffer_.IsCreated() && buffer_.GetPlaying(playing) == 0 && playing;
}

void TonePlayer::Close()
{
    buffer_.Release();
    device_.Close();
}

}  // namespace platform
