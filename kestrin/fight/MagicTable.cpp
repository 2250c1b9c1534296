/*
 * Loads a list of sprite animations and plays each started one once over a map point. A running
 * effect holds only its record's position in the list, so the range check in StartEffect is what
 * lets DrawAll look records up without a test of its own. DrawAll also drops finished effects and
 * moves the ticks on, so an effect ends through being drawn, not by a timer.
 */
#include "kestrin/fight/MagicTable.h"

#include "kestrin/fight/AnimationPace.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/ResourceFile.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <string>

namespace kestrin {
using namespace ::platform;

MagicTable::~MagicTable() = default;

bool MagicTable::Load(const char* path)
{
    // Running effects hold positions in records_, so both lists are emptied together. A load that
    // fails further down leaves the table empty.
    records_.clear();
    effects_.clear();
    ResourceFile list;
    if (!list.Open(path)) {
        DebugTrace("$tFailed to load Magic Animated InfoTable: %s .....FAIL!\r\n", path);
        return false;
    }
    const int32_t count = list.GetInt("nums");
    if (count < 0 || count > 100000) {
        DebugTrace("$tFailed to load Magic Animated InfoTable: %s .....FAIL!\r\n", path);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto record = std::make_unique<MagicRecord>();
        record->id = list.GetInt("id");
        char name[256] = {};
        list.GetString("path", name, sizeof name);
        TextCodec::CopyField(record->path, sizeof record->path, name);
        records_.push_back(std::move(record));
    }
    for (auto& record : records_) {
        const std::string base = std::string("GameData\\Fight\\magic\\") + record->path;
        ResourceFile info;
        // If this text file can't be opened, the record stays with its numbers at 0, so later
        // records keep their positions; DrawAll then shows it as one frame for one tick.
        if (info.Open((base + ".txt").c_str())) {
            record->startframe = info.GetInt("startframe");
            record->countframe = info.GetInt("countframe");
            record->framedelay = info.GetInt("framedelay");
            record->initx = info.GetInt("initx");
            record->inity = info.GetInt("inity");
        }
        record->sheet.Load((base + ".ini").c_str());
    }
    return true;
}

void MagicTable::StartEffect(int32_t kind, int32_t x, int32_t y)
{
    if (kind < 0 || kind >= RecordCount()) {
        DebugTrace("magic effect %d has no record\r\n", kind);
        return;
    }
    effects_.push_back(std::make_unique<MagicEffect>(kind, x, y));
}

void MagicTable::DrawAll(uint32_t* view, int32_t pitch, OverlayCanvas*)
{
    for (auto it = effects_.begin(); it != effects_.end();) {
        const MagicEffect& e = **it;
        const MagicRecord& r = Record(e.kind);
        // A count or delay below 1 plays as 1, so every effect shows at least one frame.
        const int32_t count = std::max(r.countframe, 1);
        const int32_t delay = std::max(r.framedelay, 1);
        // With count 3 and delay 2, ticks 0 to 5 show phases 0, 0, 1, 1, 2, 2 and tick 6 ends the
        // effect.
        if (e.tick >= count * delay) { // played once
            it = effects_.erase(it);
            continue;
        }
        const int32_t phase = (e.tick / delay) % count;
        r.sheet.DrawFrame(r.startframe + phase, e.x - r.initx - theEngine.cameraX,
                          e.y - r.inity - theEngine.cameraY - 16, view, pitch);
        ++it;
    }
    // Ticks move after the drawing, so a new effect is first shown at tick 0.
    if (!SkipTick(lastClock_, 3))
        AdvanceAll();
}

void MagicTable::AdvanceAll()
{
    for (auto& e : effects_)
        e->Tick();
}

}  // namespace kestrin
