#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// Model of the pop-up command list: five levels of (label, command, data)
// entries with a title each, extra (text, command) lines and a tag that the
// menu builders leave for the panel.
class CommandMenu {
public:
    static constexpr int kLevels = 5;

    struct Entry {
        std::string label;
        std::string command;
        int32_t data = 0;
    };
    struct Level {
        std::string title;
        std::vector<Entry> entries;
    };

    CommandMenu() = default;
    virtual ~CommandMenu() = default;

    void Clear();
    void SetTitle(const std::string& title);
    void Add(const std::string& label, const std::string& command, int32_t data);
    void AddToLevel(int32_t level, const std::string& label, const std::string& command, int32_t data);
    void AddExtra(const std::string& text, const std::string& command);
    // Copies out the next extra pair; false once all have been returned.
    bool NextExtra(std::string* text, std::string* command);
    // The current level when it lies in 0-4 and has entries; null otherwise.
    const Level* CurrentEntries() const;
    // Steps one level back; stays put and gives null when that level is not shown.
    const Level* Back();
    void SetTag(int32_t tag) { tag_ = tag; }
    int32_t Tag() const { return tag_; }
    int32_t LevelIndex() const { return levelIndex_; }

private:
    struct Extra {
        std::string text;
        std::string command;
    };
    Level levels_[kLevels];
    int32_t levelIndex_ = 0;
    std::vector<Extra> extras_;
    int32_t extraCursor_ = 0;
    int32_t tag_ = 0;
};

}  // namespace kestrin
