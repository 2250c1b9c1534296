#pragma once
#include "platform/audio/SoundBuffer3D.h"
#include "platform/audio/SoundDevice3D.h"
#include "platform/audio/SongOutput.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace platform { class UiPoster; }

namespace kestrin {
using namespace ::platform;

// The program's sounds: six effects in 3D buffers, played at the listener, and
// background music, one song per music thread, the songs of the sound folder in
// turn. Effects and the music calls belong to the UI thread.
class GameSound {
public:
    static constexpr int32_t kEffectSlots = 6;
    static constexpr uint32_t kPlayLooping = 1;
    // Every song plays at full volume, in a fight too.
    static constexpr float kFullVolume = 1.0f;

    GameSound();
    virtual ~GameSound();
    GameSound(const GameSound&) = delete;
    GameSound& operator=(const GameSound&) = delete;

    // 1 also when there is no sound device (effects then stay silent); 0 when a
    // later step failed. May run again: the first call's objects are released.
    int Init();
    int PlayEffect(int32_t slot, float x, float y, float z, uint32_t flags);
    int ReplayEffect(int32_t slot, float x, float y, float z, uint32_t flags);
    int LoadWave(const char* fileName, int32_t slot);
    const SoundBuffer3D& Effect(int32_t slot) const { return effects_[slot]; }

    void StartMusic();
    void StopMusic();
    // Stops the song and waits for its thread: before the poster of song ends goes away.
    void ShutdownMusic();
    // Called with 1 when a fight begins and 0 when it ends: either way the song
    // playing now is set to full volume. Without a song nothing happens.
    void SetMusicVolume(int32_t level);

    // Where the end of a song that played to its end is announced: onSongEnded
    // runs on the poster's thread. Without a poster nothing is announced.
    void SetSongEndTarget(UiPoster* poster, std::function<void()> onSongEnded);
    // Makes the music thread's output; FluidSynth on its default driver unless set.
    void SetSongOutputFactory(std::function<std::unique_ptr<SongOutput>()> factory);
    // Waits until the music thread has ended; false when it still runs at the limit.
    bool WaitMusicIdle(int milliseconds);
    int32_t SongCounter() const;

    // The debug output of the sounds and the music trace; DebugTrace unless set.
    // Any thread.
    static void DebugOut(const char* text);
    static void MusicTrace(const std::string& file, const std::string& text);
    static void SetTraceSink(std::function<void(const std::string&)> sink);

    // The position every caller plays its effects at: the listener's.
    float x = 0.0f, y = 0.0f, z = 0.0f;

private:
    void ReleaseEffects();
    void MusicThreadProc(UiPoster* poster, std::function<void()> onSongEnded);
    // Waits up to ms for the stop signal, taking it when it comes.
    bool WaitStop(int milliseconds);
    void SignalStop();
    void JoinMusicThread();

    bool created_ = false;
    SoundDevice3D device_;
    SoundBuffer3D effects_[kEffectSlots];

    std::mutex stopMutex_;
    std::condition_variable stopSignal_;
    bool stopSet_ = false;

    std::mutex outputMutex_; // guards current_ between the threads
    SongOutput* current_ = nullptr;
    uint32_t songCounter_ = 0; // songs tried since the start; music thread only
    std::mutex idleMutex_;
    std::condition_variable idleSignal_;
    bool threadRunning_ = false;

    std::thread musicThread_;
    UiPoster* poster_ = nullptr;
    std::function<void()> onSongEnded_;
    std::function<std::unique_ptr<SongOutput>()> outputFactory_;
};

// Names an OpenAL error code and writes it with the place that failed.
void ReportSoundError(int code, const char* sourceFile, int line);

extern GameSound theGameSound;

}  // namespace kestrin
