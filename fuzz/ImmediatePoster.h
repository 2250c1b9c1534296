#pragma once
// Runs a posted call at once, as if the user-interface thread had been
// waiting for it.
#include "platform/ui/UiPoster.h"

class ImmediatePoster : public platform::UiPoster {
public:
    bool Post(std::function<void()> call) override
    {
        call();
        return true;
    }
};
