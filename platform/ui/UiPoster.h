#pragma once
#include <functional>

namespace platform {

// Queues a call to run later on the user-interface thread, in posting order.
// Stands in for posting a message to the main window; any thread may post.
class UiPoster {
public:
    virtual ~UiPoster() = default;
    // Returns false when the call was not queued (the loop has shut down).
    virtual bool Post(std::function<void()> call) = 0;
};

}  // namespace platform
