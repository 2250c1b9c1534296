#pragma once
#include "platform/audio/SongEvent.h"

#include <functional>
#include <string>
#include <vector>

namespace platform {

// Plays one song at a time on the music thread.
class SongOutput {
public:
    enum class Result {
        Ended,   // played to its end
        Stopped, // the stop signal came first
        Failed,  // no output was open: nothing played
    };
    // Waits up to the given milliseconds for the stop signal; true once it came.
    using StopWait = std::function<bool(int milliseconds)>;

    virtual ~SongOutput() = default;
    // false when no output can be had (no synthesizer, no sound font, no device).
    virtual bool Open(std::string* error) = 0;
    // Sends each event at its time, in order. Returns at the song's end, or
    // within one wait after the stop signal; every channel is silent when it returns.
    virtual Result Play(const std::vector<SongEvent>& song, const StopWait& stopWait, std::string* error) = 0;
    // 0 to 1 of full volume; any thread.
    virtual void SetVolume(float level) = 0;
};

}  // namespace platform
