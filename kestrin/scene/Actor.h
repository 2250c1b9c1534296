#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

class ModelSet;

// Anything that walks on the map; its position is the foot point.
class Actor {
public:
    static constexpr int32_t kAvatar = 0;
    static constexpr int32_t kOrdinary = 3;
    static constexpr int32_t kHighlighted = 5;
    enum State : int32_t { kStand = 0, kWalk = 1, kFaint = 2, kSleep = 3, kSit = 4 };

    Actor();
    virtual ~Actor();

    virtual void StepToward(int32_t x, int32_t y);
    virtual void Tick();
    virtual void OnFaint();
    virtual void OnSleep();
    virtual void OnWalk();
    virtual void OnStand();
    virtual void OnSit();

    void SetState(int32_t s) { state = s; }
    // True: skip this tick (the clock has not moved, or is no multiple of n).
    bool EveryNthFrame(int32_t n);
    void SetCollisionBox(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // The sheet frame the actor shows now; -1 when its model has no table row.
    int32_t Frame(const ModelSet& models) const;
    void SetName(const std::string& text);
    // Every pixel of the box with the foot at (fx, fy) walkable, or no obstacle grid.
    bool BoxWalkableAt(int32_t fx, int32_t fy) const;

    int32_t boxLeft = -8, boxTop = -8, boxRight = 8, boxBottom = 0;
    int32_t objectId = 0;
    int32_t kind = kOrdinary;
    std::string name; // at most 31 bytes
    int32_t x = 0, y = 0;
    int32_t frameCounter = 0;
    int32_t direction = 0; // 0 up, 1 right, 2 down, 3 left
    int32_t state = kStand;
    int32_t modelId = 0;
    bool isUser = false;
    int32_t lastClock = -1;
    int32_t labelWidth = -1, labelHeight = 0;

protected:
    // The state's operation, then the counter wrapped above 10000.
    void RunState();
};

}  // namespace kestrin
