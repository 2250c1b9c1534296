#pragma once
#include <cstdint>

namespace platform {

struct WaveData;

// One effect: its samples in an OpenAL buffer and a source that plays them at a
// 3D position. Needs an open SoundDevice3D. Every call returns an OpenAL error
// code, 0 on success.
class SoundBuffer3D {
public:
    SoundBuffer3D() = default;
    ~SoundBuffer3D();
    SoundBuffer3D(const SoundBuffer3D&) = delete;
    SoundBuffer3D& operator=(const SoundBuffer3D&) = delete;

    int Create(const WaveData& wave, float rolloff);
    bool IsCreated() const { return source_ != 0; }
    int GetPlaying(bool& playing) const;
    // The sample frame playing now, from the start of the effect.
    int GetSampleOffset(int32_t& offset) const;
    int SetPosition(float x, float y, float z);
    int Play(bool loop);
    int Stop();
    int Rewind();
    // Back to no samples.
    void Release();

private:
    uint32_t buffer_ = 0;
    uint32_t source_ = 0;
};

}  // namespace platform
