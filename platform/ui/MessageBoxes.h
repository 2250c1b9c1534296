#pragma once
// Message boxes with an OK button, behind an interface so that windows can be
// tested without anyone pressing OK. Texts are GBK.
#include <string>
#include <vector>

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // Blocks until the user confirms (in the programs).
    virtual void Show(const std::string& text, const std::string& caption) = 0;
    // An OK / Cancel question; true for OK.
    virtual bool Confirm(const std::string& text, const std::string& caption) = 0;
};

// Keeps what would have been shown.
class MessageBoxRecorder : public MessageBoxes {
public:
    struct Box {
        std::string text;
        std::string caption;
    };
    void Show(const std::string& text, const std::string& caption) override { boxes.push_back({text, caption}); }
    // Questions are kept with the boxes and answered with confirmAnswer.
    bool Confirm(const std::string& text, const std::string& caption) override
    {
        boxes.push_back({text, caption});
        return confirmAnswer;
    }
    std::vector<Box> boxes;
    bool confirmAnswer = true;
};
