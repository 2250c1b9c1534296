#pragma once
// Message boxes with an OK button, behind an interface so that windows can be
// tested without anyone pressing OK. Texts are GBK.
#include <string>
#include <vector>

namespace platform {

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Blocks until the user confirms (in the programs).
    virtual void Show(const std::string& text, const std::string& caption) = 0;
    // A box of no window, above every other window.
    virtual void ShowTopmost(const std::string& text, const std::string& caption) { Show(text, caption); }
    // An OK / Cancel question; true for OK.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
};

// Keeps what would have been shown.
class MessageBoxRecorder : public MessageBoxes {
public:
    struct Box {
        std::string text;
        std::string caption;
        bool topmost = false;
    };
    void Show(const std::string& text, const std::string& caption) override { boxes.push_back({text, caption}); }
    void ShowTopmost(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption, true});
    }
    // Questions are kept with the boxes and answered with confirmAnswer.
    bool Confirm(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption});
        return confirmAnswer;
    }
    std::vector<Box> boxes;
    bool confirmAnswer = true;
};

}  // namespace platform
