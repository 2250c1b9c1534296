#pragma once
// What the menu builders and local commands need of the windows: showing the
// menu, the amount and text prompts, the output line and a few refreshes.
#include <cstdint>
#include <string>

namespace kestrin {

class MenuHost {
public:
    enum PromptResult { kCancelled = 0, kEntered = 1, kAll = 2 };

    virtual ~MenuHost() = default;
    virtual void ShowMenu(int32_t placement) = 0;
    // A command line for the server; the player's id goes in front.
    virtual void SendLine(const std::string& line) = 0;
    // The amount prompt; amount is set for kEntered.
    virtual PromptResult RunAmountPrompt(int32_t* amount) = 0;
    // The text prompt; false when cancelled.
    virtual bool RunTextPrompt(std::string* text) = 0;
    virtual void PrintText(const char* text) = 0;
    virtual void SetChannelCaption(const std::string& caption) = 0;
    virtual void RefreshFriendPage() = 0;
    virtual void RefreshUserListIfShown() = 0;
    // Changes the selected id without the selection hook.
    virtual void SetSelectedIdQuietly(int32_t id) = 0;
    virtual void SetShopRequest(int32_t id) = 0;
    // Where refused commands are reported.
    virtual void Trace(const std::string& text) = 0;
};

}  // namespace kestrin
