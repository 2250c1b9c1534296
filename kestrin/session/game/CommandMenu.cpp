/*
 * Fills and walks the menu model. Builders clear it, then add entries to the current level or a
 * given one and extra lines beside them; a reader takes entries by level and extras through a
 * cursor that only Clear rewinds. A level number outside the array is ignored, not reported.
 */
#include "kestrin/session/game/CommandMenu.h"

namespace kestrin {

void CommandMenu::Clear()
{
    for (Level& level : levels_) {
        level.title.clear();
        level.entries.clear();
    }
    extras_.clear();
    levelIndex_ = 0;
    extraCursor_ = 0;
    tag_ = 0;
}

void CommandMenu::SetTitle(const std::string& title)
{
    if (levelIndex_ >= 0 && levelIndex_ < kLevels)
        levels_[levelIndex_].title = title;
}

void CommandMenu::Add(const std::string& label, const std::string& command, int32_t data)
{
    AddToLevel(levelIndex_, label, command, data);
}

void CommandMenu::AddToLevel(int32_t level, const std::string& label, const std::string& command,
                             int32_t data)
{
    if (level < 0 || level >= kLevels)
        return;
    levels_[level].entries.push_back(Entry{label, command, data});
}

void CommandMenu::AddExtra(const std::string& text, const std::string& command)
{
    extras_.push_back(Extra{text, command});
}

bool CommandMenu::NextExtra(std::string* text, std::string* command)
{
    // The cursor moves even when both outputs are null, so such a call skips one pair.
    if (extraCursor_ < 0 || static_cast<size_t>(extraCursor_) >= extras_.size())
        return false;
    const Extra& extra = extras_[extraCursor_++];
    if (text)
        *text = extra.text;
    if (command)
        *command = extra.command;
    return true;
}

const CommandMenu::Level* CommandMenu::CurrentEntries() const
{
    if (levelIndex_ < 0 || levelIndex_ >= kLevels || levels_[levelIndex_].entries.empty())
        return nullptr;
    return &levels_[levelIndex_];
}

// The index is lowered first so that CurrentEntries can judge the new level; at level 0 it becomes
// -1, gives null and is put back to 0.
const CommandMenu::Level* CommandMenu::Back()
{
    --levelIndex_;
    const Level* level = CurrentEntries();
    if (!level)
        ++levelIndex_;
    return level;
}

}  // namespace kestrin
