#pragma once
#include "kestrin/view/AnimateSprite.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kestrin {

// One model's animation table: per state (stand, walk, faint, sleep, sit) the
// first frame, frames per direction and frame-counter steps per frame.
struct AnimInfo {
    int32_t modelId = 0;
    std::string path;
    int32_t rows[5][3] = {};
    int32_t boxLeft = 0, boxTop = 0, boxRight = 0, boxBottom = 0;
};

// The character models: one sprite sheet per model with its animation table.
class ModelSet {
public:
    virtual ~ModelSet();
    static ModelSet* Current();

    bool LoadInfoTable(const char* listPath);
    bool LoadModels();
    const AnimateSprite* FindModel(int32_t modelId) const;
    // Leaves the box as it is when no record has that id.
    void GetCollisionBox(int32_t modelId, int32_t box[4]) const;
    // The record at the model id's position; none for an id outside the table.
    const AnimInfo* RecordAt(int32_t modelId) const;
    int32_t RecordCount() const { return static_cast<int32_t>(records_.size()); }

private:
    std::vector<std::unique_ptr<AnimateSprite>> sprites_;
    std::vector<AnimInfo> records_;
};

}  // namespace kestrin
