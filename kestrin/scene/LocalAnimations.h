#pragma once
#include "kestrin/view/AnimateSprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class DepthGrid;
class FrameKey;
class ObstacleGrid;

// One small animated decoration of a map.
struct AnIInfo {
    int32_t index = 0;
    int32_t x = 0, y = 0; // multiples of 16
    int32_t tick = 0;
    int32_t frameDelay = 1;
    std::unique_ptr<AnimateSprite> sprite; // none when it failed to load
    std::string file;
};

// The map's local animations from its config.txt, with their point files
// marking the grids.
class LocalAnimations {
public:
    virtual ~LocalAnimations();

    bool Load(const char* configPath);
    bool LoadPointFile(const std::string& pointFile, int32_t x, int32_t y);
    // DrawFrames, then Advance.
    void DrawAll(uint32_t* view, int32_t pitch);
    void DrawFrames(uint32_t* view, int32_t pitch) const;
    // Every animation on by one at each third clock value.
    void Advance();
    // What DrawFrames would show now.
    void AddToKey(FrameKey& key) const;
    const std::vector<AnIInfo>& Records() const { return records_; }

private:
    bool InView(const AnIInfo& r) const;
    static int32_t FrameOf(const AnIInfo& r);

    int32_t lastClock_ = -1;
    std::vector<AnIInfo> records_;
};

}  // namespace kestrin
