// The map's entries: the room's exits matched to them, arrival points, the exit under a point.
#include "kestrin/scene/Map.h"

#include "kestrin/view/EngineState.h"
#include "kestrin/scene/MainCharacter.h"
#include "kestrin/scene/ObstacleGrid.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/scene/SceneText.h"

#include <algorithm>

namespace kestrin {

namespace {

// Pairs the exits a room reports with the entries of the loaded map and answers position questions
// from the result. MatchExits reworks entries once the host delivers the room's exits, adding
// boxes for exits the map lacks, and then clears exitsUnmatched. SetArrivalHints arms
// arrivalPending; ResolvePendingArrival then tries the hints through ResolveArrivalPoint and
// FindEntryPoint, and gives up only after exitsUnmatched is clear. HitExit and ExitReached only
// read entries, so they see synthesised exits only after MatchExits has run.
const char* const kStandardPoint = "标准点";

// Half-open box: the left and top edges count as inside, the right and bottom edges do not.
bool Inside(int32_t px, int32_t py, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    return px >= left && px < right && py >= top && py < bottom;
}

// Side of a new exit: 0 top, 1 right, 2 bottom, 3 left; -1 when dir names none.
int SideOf(const std::string& dir)
{
    // Diagonals collapse to the right or left side. East and west are tested before north and
    // south, so a text in which both "east" and "north" are found gives 1, not 0. The single
    // letters must be the entire text.
    const std::string d = LowerAscii(FieldText(dir, 39));
    auto has = [&](const char* w) { return FindWhole(d, w) != std::string::npos; };
    if (has("northeast") || has("ne"))
        return 1;
    if (has("northwest") || has("nw"))
        return 3;
    if (has("southeast") || has("se"))
        return 1;
    if (has("southwest") || has("sw"))
        return 3;
    if (has("east") || d == "e")
        return 1;
    if (has("west") || d == "w")
        return 3;
    if (has("north") || d == "n")
        return 0;
    if (has("up") || d == "u")
        return 0;
    if (has("south") || d == "s")
        return 2;
    if (has("down") || d == "d")
        return 2;
    struct Pair {
        const char* text;
        int side;
    };
    static const Pair kPairs[] = {{"东", 1}, {"南", 2}, {"西", 3}, {"北", 0}, {"上", 0}, {"下", 2}};
    // The sign found earliest in dir wins, not the first in the table: with 东 ahead of 北 the side
    // is 1. npos is the largest value, so a sign that is not found can never replace best.
    std::size_t best = std::string::npos;
    int side = -1;
    for (const Pair& p : kPairs) {
        const std::size_t at = FindWhole(dir, p.text);
        if (at < best) {
            best = at;
            side = p.side;
        }
    }
    return side;
}

// Keeps the order of insertion, which callers use as priority. Empty names, names SameName treats
// as present already, and names beyond limit are dropped silently.
void PushUnique(std::vector<std::string>& list, const std::string& name, std::size_t limit)
{
    if (name.empty() || list.size() >= limit)
        return;
    for (const std::string& n : list)
        if (SameName(n, name))
            return;
    list.push_back(name);
}

} // namespace

bool Map::StandardPoint(int32_t& x, int32_t& y) const
{
    for (const MapEntry& m : entries)
        if (m.name == kStandardPoint) {
            x = m.arrivalX;
            y = m.arrivalY;
            return true;
        }
    return false;
}

// Synthesised exits survive as well as the standard point; exits and points that came with the map
// go.
void Map::KeepStandardPointOnly()
{
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const MapEntry& m) { return m.name != kStandardPoint && !m.synthesised; }),
                  entries.end());
}

void Map::ResolvePendingArrival()
{
    // A successful ResolveArrivalPoint clears arrivalPending, so the character is placed and the
    // "loc" line sent once for each arrival. While exits are still unmatched a failure leaves the
    // flag set, and a later call tries again.
    if (!arrivalPending)
        return;
    EngineState& e = theEngine;
    int32_t x = 100, y = 180;
    if (e.mainCharacter) {
        x = e.mainCharacter->x;
        y = e.mainCharacter->y;
    }
    if (!ResolveArrivalPoint(x, y)) {
        // Once the room's exits are matched nothing more can match: the caller's
        // stand-by point stays, reported once, and the arrival is over.
        if (!exitsUnmatched)
            arrivalPending = false;
        return;
    }
    if (e.mainCharacter) {
        e.mainCharacter->x = x;
        e.mainCharacter->y = y;
    }
    FollowAvatar();
    // The host is told the same point the character was just given; for x 128 and y 96 the line is
    // "loc 0 128 96".
    TheSceneHost().SendCommandLine("loc 0 " + std::to_string(x) + " " + std::to_string(y));
}

bool Map::ExitReached(std::string& name, int32_t& x, int32_t& y) const
{
    const MainCharacter* avatar = theEngine.mainCharacter;
    if (!avatar)
        return false;
    for (const MapEntry& m : entries) {
        if (!SameName(m.name, targetExitName))
            continue;
        // The box grows by 12 on each side, and a second probe 16 below the avatar's position also
        // counts. With y 100 and h 40 the box spans 88 to 151, so an avatar at y 72 already
        // reaches it, since 72 + 16 = 88.
        const int32_t l = m.x - 12, t = m.y - 12, r = m.x + m.w + 12, b = m.y + m.h + 12;
        if (Inside(avatar->x, avatar->y, l, t, r, b) || Inside(avatar->x, avatar->y + 16, l, t, r, b)) {
            name = m.name;
            // An arrival coordinate of -1 means "stay where the avatar is", decided separately for
            // x and y.
            x = m.arrivalX == -1 ? avatar->x : m.arrivalX;
            y = m.arrivalY == -1 ? avatar->y : m.arrivalY;
            return true;
        }
    }
    return false;
}

void Map::MatchExits()
{
    SceneHost& host = TheSceneHost();
    std::vector<SceneExit> exits;
    // If the host has no exits to give yet, exitsUnmatched stays true and the next call starts
    // over.
    if (!exitsUnmatched || !host.RoomExits(exits))
        return;
    const EngineState& e = theEngine;
    int32_t W = e.mapWidth < 64 ? e.mapTilesWide : e.mapWidth;
    if (W < 64)
        W = 384;
    int32_t H = e.mapHeight < 64 ? e.mapTilesHigh : e.mapHeight;
    if (H < 64)
        H = 320;
    // Synthesised exits the room no longer lists are dropped. Those still listed stay, and the
    // matching below finds them by id, so a repeated run adds no duplicates.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [&](const MapEntry& m) {
                                     if (!m.synthesised)
                                         return false;
                                     for (const SceneExit& x : exits)
                                         if (SameName(m.name, x.id))
                                             return false;
                                     return true;
                                 }),
                  entries.end());
    // Exits already on each side, so that new ones are placed after them. The tests run in order:
    // an exit in a top corner counts as top only, and one in the middle of the map counts nowhere.
    int32_t count[4] = {};
    for (const MapEntry& m : entries) {
        if (!m.IsExit())
            continue;
        const int32_t cx = m.CentreX(), cy = m.CentreY();
        if (cy < H / 4)
            ++count[0];
        else if (cx > 3 * W / 4)
            ++count[1];
        else if (cy > 3 * H / 4)
            ++count[2];
        else if (cx < W / 4)
            ++count[3];
    }
    const ObstacleGrid* grid = ObstacleGrid::Current();
    for (const SceneExit& x : exits) {
        if (x.id.empty())
            continue;
        bool matched = false;
        for (MapEntry& m : entries) {
            const bool byId = SameName(m.name, x.id);
            if (byId || (!x.name.empty() && SameName(m.name, x.name))) {
                // An entry found by display name takes over the room's id, so that later lookups
                // by id reach it.
                if (!byId)
                    m.name = FieldText(x.id, 63);
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        int side = SideOf(x.dir);
        // Exits without a usable direction are spread round the sides by the running total: with 5
        // counted so far, 5 % 4 puts the next on side 1, the right.
        if (side < 0)
            side = (count[0] + count[1] + count[2] + count[3]) % 4;
        // Neighbours on a side stand 52 apart, starting one step before the middle. With W 384 the
        // first three on top get px 140, 192 and 244.
        const int32_t n = count[side]++;
        int32_t px = 0, py = 0;
        switch (side) {
        case 0: px = W / 2 + 52 * n - 52; py = 56; break;
        case 1: px = W - 64; py = H / 2 + 52 * n - 52; break;
        case 2: px = W / 2 + 52 * n - 52; py = H - 60; break;
        default: px = 64; py = H / 2 + 52 * n - 52; break;
        }
        if (side != 3)
            px = std::max(px, 24);
        py = std::max(py, 24);
        px = std::min(px, W - 24);
        py = std::min(py, H - 24);
        // A blocked spot is moved inward, away from its own edge, in steps of 4 for at most 40
        // steps, that is 160 units. If no walkable point turns up before the 8-unit margin, the
        // original spot is kept.
        if (grid && !grid->IsWalkable(px, py)) {
            static constexpr int32_t kInX[4] = {0, -4, 0, 4};
            static constexpr int32_t kInY[4] = {4, 0, -4, 0};
            int32_t sx = px, sy = py;
            for (int step = 0; step < 40; ++step) {
                sx += kInX[side];
                sy += kInY[side];
                if (sx < 8 || sx >= W - 8 || sy < 8 || sy >= H - 8)
                    break;
                if (grid->IsWalkable(sx, sy)) {
                    px = sx;
                    py = sy;
                    break;
                }
            }
        }
        // The box is centred on (px, py), as 28 and 20 are half its size. The arrival point is
        // rounded down to even coordinates, so 141 becomes 140.
        MapEntry m;
        m.x = px - 28;
        m.y = py - 20;
        m.w = 56;
        m.h = 40;
        m.arrivalX = px / 2 * 2;
        m.arrivalY = py / 2 * 2;
        m.synthesised = true;
        m.name = FieldText(x.id, 63);
        m.label = FieldText(x.name, 63);
        entries.push_back(std::move(m));
    }
    // Labels are refreshed for exits from the map and new ones alike, with the id standing in for
    // an empty name. An exit the room does not list keeps its label.
    for (MapEntry& m : entries) {
        if (!m.IsExit())
            continue;
        for (const SceneExit& x : exits)
            if (SameName(m.name, x.id) || (!x.name.empty() && SameName(m.name, x.name))) {
                m.label = FieldText(x.name.empty() ? x.id : x.name, 63);
                break;
            }
    }
    exitsUnmatched = false;
}

void Map::SetArrivalHints(const char* hint0, const char* hint1, const char* hint2)
{
    const char* hints[3] = {hint0, hint1, hint2};
    // New hints replace any arrival still pending. Null counts as empty, and three empty hints
    // leave nothing pending.
    arrivalPending = false;
    for (int i = 0; i < 3; ++i) {
        arrivalHints[static_cast<std::size_t>(i)] = hints[i] ? FieldText(hints[i], 63) : std::string();
        arrivalPending |= !arrivalHints[static_cast<std::size_t>(i)].empty();
    }
}

bool Map::ResolveArrivalPoint(int32_t& x, int32_t& y)
{
    if (!arrivalPending)
        return false;
    std::vector<std::string> candidates;
    // Hints go in first and so outrank what the room's exits add. Only hints 1 and 2 pull in the
    // id and name of a related exit here.
    for (const std::string& h : arrivalHints)
        PushUnique(candidates, h, 8);
    std::vector<SceneExit> exits;
    TheSceneHost().RoomExits(exits);
    for (const SceneExit& e : exits) {
        bool related = false;
        for (int i = 1; i <= 2; ++i) {
            const std::string& h = arrivalHints[static_cast<std::size_t>(i)];
            related |= !h.empty() && (SameName(e.id, h) || SameName(e.name, h));
        }
        if (related) {
            PushUnique(candidates, e.id, 8);
            PushUnique(candidates, e.name, 8);
        }
    }
    for (const std::string& c : candidates) {
        // FindEntryPoint may write the standard point and still return false, so it works on
        // copies; x and y change only on a real match.
        int32_t tx = x, ty = y;
        if (FindEntryPoint(c.c_str(), tx, ty)) {
            x = tx;
            y = ty;
            arrivalPending = false;
            return true;
        }
    }
    return false;
}

// Returns true only for an entry matching name, or matching the id or name of a room exit that
// goes by it. Otherwise it returns false, yet x and y then hold the first standard point if the
// map has one. The order of entries decides between several matches, not the order of candidates.
bool Map::FindEntryPoint(const char* name, int32_t& x, int32_t& y)
{
    std::vector<std::string> candidates;
    const std::string wanted = name ? name : "";
    PushUnique(candidates, wanted, 6);
    std::vector<SceneExit> exits;
    if (!wanted.empty() && TheSceneHost().RoomExits(exits))
        for (const SceneExit& e : exits)
            if (SameName(e.id, wanted) || SameName(e.name, wanted)) {
                PushUnique(candidates, e.id, 6);
                PushUnique(candidates, e.name, 6);
            }
    bool standard = false;
    int32_t stdX = 0, stdY = 0;
    for (const MapEntry& m : entries) {
        if (m.name == kStandardPoint) {
            if (!standard) {
                standard = true;
                stdX = m.arrivalX;
                stdY = m.arrivalY;
            }
            continue;
        }
        bool named = false;
        for (const std::string& c : candidates)
            named |= SameName(m.name, c);
        if (!named)
            continue;
        // A real box wins over the arrival point: its centre is used, rounded down to even, so x
        // 101 with w 56 gives 129 and then 128. An entry with neither a box nor a positive arrival
        // coordinate is passed over and the search goes on.
        if (m.x >= 0 && m.y >= 0 && m.w > 0 && m.h > 0) {
            x = m.CentreX() / 2 * 2;
            y = m.CentreY() / 2 * 2;
            return true;
        }
        if (m.arrivalX > 0 || m.arrivalY > 0) {
            x = m.arrivalX;
            y = m.arrivalY;
            return true;
        }
    }
    if (standard) {
        x = stdX;
        y = stdY;
    }
    return false;
}

// Takes view coordinates and adds the camera to get map coordinates. Boxes are widened by 16, so
// neighbours can overlap; the earlier entry wins. The pointer leads into entries and must not be
// kept across calls that add or erase there, such as MatchExits.
const MapEntry* Map::HitExit(int32_t x, int32_t y) const
{
    const EngineState& e = theEngine;
    const int32_t qx = e.cameraX + x, qy = e.cameraY + y;
    for (const MapEntry& m : entries)
        if (m.IsExit() && Inside(qx, qy, m.x - 16, m.y - 16, m.x + m.w + 16, m.y + m.h + 16))
            return &m;
    return nullptr;
}

}  // namespace kestrin
