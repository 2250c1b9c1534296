#pragma once
#include "platform/audio/SongEvent.h"
#include "platform/audio/SongOutput.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

// Walks a song's events in time: before each one it waits on the stop signal
// until the event is due, in waits of at most kMaxWaitMs so a stop is seen soon.
class SongPacer {
public:
    static constexpr int kMaxWaitMs = 50;
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<int64_t()>;
    using Send = std::function<void(uint32_t message)>;

    static int64_t SteadyMilliseconds();
    // true when every event was sent; false when the stop signal came first.
    static bool Walk(const std::vector<SongEvent>& events, const SongOutput::StopWait& stopWait, const Send& send,
                     const Clock& clock = SteadyMilliseconds);
};

}  // namespace platform
