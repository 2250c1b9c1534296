/*
 * Reads the character models from text tables: for each model a record with animation rows and a
 * collision box, and a sprite sheet. The two lists are filled separately, the records by
 * LoadInfoTable and the sprites by LoadModels, and nothing here checks that they agree.
 * Map::LoadSharedAssets creates the set and calls both loaders in turn; after that the lookups
 * only read.
 */
#include "kestrin/scene/ModelSet.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/ResourceFile.h"

#include <algorithm>
#include <new>

namespace kestrin {

namespace {

// A record needs some bytes of the file; a larger count is a damaged file.
int32_t CountIn(const ResourceFile& file, int32_t count)
{
    return std::clamp(count, 0, file.GetSize());
}

} // namespace

ModelSet::~ModelSet() = default;

ModelSet* ModelSet::Current()
{
    return theEngine.modelSet;
}

// Works in two passes: ids and paths from the list, which is then released, and after that each
// model's own inf.txt. The table is sized up front, and if memory runs out it is left empty and
// the call fails.
bool ModelSet::LoadInfoTable(const char* listPath)
{
    ResourceFile list;
    if (!list.Open(listPath)) {
        DebugTrace("$tFailed to load Animated InfoTable: %s", listPath ? listPath : "");
        return false;
    }
    const int32_t count = CountIn(list, list.GetInt("nums"));
    try {
        records_.assign(static_cast<std::size_t>(count), AnimInfo{});
    } catch (const std::bad_alloc&) {
        records_.clear();
        return false;
    }
    for (AnimInfo& r : records_) {
        r.modelId = list.GetInt("id");
        char path[256];
        list.GetString("path", path, sizeof path);
        r.path = path;
    }
    list.Free();
    // inf.txt sections in file order; the table keeps them by actor state.
    static const char* const kKeys[5] = {"stand", "walk", "faint", "sleep", "sit"};
    for (AnimInfo& r : records_) {
        ResourceFile info;
        if (!info.Open(("GameData\\Model\\" + r.path + "\\inf.txt").c_str()))
            DebugTrace("$sFailed load Animated file by id:%d name:%s", r.modelId, r.path.c_str());
        for (int state = 0; state < 5; ++state) {
            info.FindKey(kKeys[state]);
            for (int k = 0; k < 3; ++k)
                r.rows[state][k] = info.ReadInt();
        }
        info.FindKey("collision");
        // The file gives left, right, top, bottom, while GetCollisionBox hands out left, top,
        // right, bottom.
        r.boxLeft = info.ReadInt();
        r.boxRight = info.ReadInt();
        r.boxTop = info.ReadInt();
        r.boxBottom = info.ReadInt();
    }
    return true;
}

// Adds to the sprites already held, so it is meant to run once per set. A sprite whose header
// fails to load is traced but stays in the list, so FindModel can still return it.
bool ModelSet::LoadModels()
{
    ResourceFile list;
    if (!list.Open("GameData\\Model\\Model.txt")) {
        DebugTrace("$sFailed to open file!............FAIL!");
        return false;
    }
    const int32_t count = CountIn(list, list.GetInt("nums"));
    for (int32_t i = 0; i < count; ++i) {
        auto sprite = std::make_unique<AnimateSprite>();
        sprite->id = list.GetInt("id");
        list.GetString("path", sprite->name, sizeof sprite->name);
        sprites_.push_back(std::move(sprite));
    }
    for (auto& sprite : sprites_) {
        const std::string header = std::string("GameData\\Model\\") + sprite->name + "\\model.ini";
        if (!sprite->Load(header.c_str()))
            DebugTrace("$tFailed to load Sprite model file: %s", header.c_str());
    }
    return true;
}

const AnimateSprite* ModelSet::FindModel(int32_t modelId) const
{
    for (const auto& s : sprites_)
        if (s->id == modelId)
            return s.get();
    return nullptr;
}

void ModelSet::GetCollisionBox(int32_t modelId, int32_t box[4]) const
{
    for (const AnimInfo& r : records_)
        if (r.modelId == modelId) {
            box[0] = r.boxLeft;
            box[1] = r.boxTop;
            box[2] = r.boxRight;
            box[3] = r.boxBottom;
            return;
        }
}

// Uses the id as an index and does not compare it with modelId: RecordAt(3) is the fourth record
// of the table, whatever id that holds. GetCollisionBox searches by id instead.
const AnimInfo* ModelSet::RecordAt(int32_t modelId) const
{
    if (modelId < 0 || modelId >= static_cast<int32_t>(records_.size()))
        return nullptr;
    return &records_[static_cast<std::size_t>(modelId)];
}

}  // namespace kestrin
