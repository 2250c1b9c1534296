#pragma once
#include "kestrin/view/AnimateSprite.h"
#include "kestrin/view/EngineObject.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrin {

class FrameKey;
class OverlayCanvas;

// One record of Object.txt: the picture of a ground item.
struct ObjectInfo {
    int32_t id = 0;
    int32_t frameCount = 0;
    int32_t delay = 0;
    std::unique_ptr<AnimateSprite> sheet;
};

// One item on the ground; (x, y) is the picture's top left corner.
struct GroundObject {
    int32_t objectId = 0;
    int32_t icon = 0;
    int32_t tick = 0;
    std::string name; // at most 63 bytes
    int32_t x = 0, y = 0;
    int32_t labelWidth = -1, labelHeight = 0;
};

// The room's objects that are drawn on the ground, scattered around the
// standard point, with the picture table they are drawn from.
class ObjectLayer : public EngineObject {
public:
    ~ObjectLayer() override;
    static ObjectLayer* Current();

    bool LoadInfoTable(const char* path);
    const ObjectInfo* FindInfo(int32_t id) const;
    void AddObject(int32_t objectId);
    void RemoveObject(int32_t objectId);
    GroundObject* FindObject(int32_t objectId);
    GroundObject* HitTest(int32_t x, int32_t y);
    void SetOrigin(int32_t x, int32_t y)
    {
        originX_ = x;
        originY_ = y;
    }
    void Clear() { objects_.clear(); }
    // New label fonts: every name is measured again at its next frame.
    void ForgetLabelSizes();
    // DrawObjects, then Advance.
    void DrawAll(uint32_t* view, int32_t pitch, OverlayCanvas* canvas);
    // The items in view with their labels, as they stand.
    void DrawObjects(uint32_t* view, int32_t pitch, OverlayCanvas* canvas);
    // Every item's animation on by one at each third clock value.
    void Advance();
    // What DrawObjects would show now.
    void AddToKey(FrameKey& key) const;
    // False exactly once for each new animation clock value that is a multiple of n.
    bool SkipTick(int32_t n);
    void WanderStep(GroundObject& item, int32_t& direction) const;

    const std::vector<GroundObject>& Objects() const { return objects_; }
    int32_t OriginX() const { return originX_; }
    int32_t OriginY() const { return originY_; }

private:
    bool InView(const GroundObject& o, const ObjectInfo& info) const;

    int32_t lastClock_ = -1;
    std::vector<ObjectInfo> infos_;
    std::vector<GroundObject> objects_;
    int32_t originX_ = 100, originY_ = 100;
};

}  // namespace kestrin
