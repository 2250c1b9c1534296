/*
 * Sends song events when they fall due, measuring every one from a single start time, so a late
 * event does not delay those after it.
 */
#include "platform/audio/SongPacer.h"

#include <algorithm>
#include <chrono>

namespace platform {

int64_t SongPacer::SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool SongPacer::Walk(const std::vector<SongEvent>& events, const SongOutput::StopWait& stopWait, const Send& send,
                     const Clock& clock)
{
    const int64_t start = clock();
    for (const SongEvent& event : events) {
        for (int64_t elapsed = clock() - start; elapsed < event.timeMs; elapsed = clock() - start) {
            // An event 120 ms ahead takes waits of about 50, 50 and 20.
            const int64_t wait = std::min<int64_t>(event.timeMs - elapsed, kMaxWaitMs);
            if (stopWait(static_cast<int>(wait)))
                return false;
        }
        send(event.message);
    }
    return true;
}

}  // namespace platform
