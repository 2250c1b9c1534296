#pragma once
#include "kestrin/view/EngineObject.h"
#include "kestrin/fight/MagicEffect.h"
#include "kestrin/fight/MagicRecord.h"

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

namespace kestrin {

class OverlayCanvas;

// The magic animations and the effects running in the fight view.
class MagicTable : public EngineObject {
public:
    ~MagicTable() override;

    bool Load(const char* path);
    // Nothing for a kind that names no record.
    void StartEffect(int32_t kind, int32_t x, int32_t y);
    // Draws the running effects and ends those that have played once; then the
    // ticks advance, at most once per third clock step.
    void DrawAll(uint32_t* view, int32_t pitch, OverlayCanvas* overlay);
    void AdvanceAll();

    int32_t RecordCount() const { return static_cast<int32_t>(records_.size()); }
    const MagicRecord& Record(int32_t i) const { return *records_[static_cast<std::size_t>(i)]; }
    const std::list<std::unique_ptr<MagicEffect>>& Effects() const { return effects_; }

private:
    int32_t lastClock_ = -1;
    std::vector<std::unique_ptr<MagicRecord>> records_;
    std::list<std::unique_ptr<MagicEffect>> effects_;
};

}  // namespace kestrin
