/*
 * Maps sound ids to effect slots on the host, with a minimum gap between plays of one id from 0 to
 * 7. NoteLevel goes the same way by playing id 3.
 */
#include "kestrin/scene/SceneSound.h"

#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/SceneHost.h"

namespace kestrin {

namespace {

struct LastPlays {
    uint32_t at[8] = {};
    bool played[8] = {};
};

LastPlays& Plays()
{
    static LastPlays plays;
    return plays;
}

} // namespace

void ResetSceneSounds()
{
    Plays() = LastPlays{};
}

void PlaySceneSound(int id)
{
    if (!theEngine.SoundEffectsOn)
        return;
    if (id >= 0 && id <= 7) {
        const uint32_t least = id == 0 ? 70 : id == 1 ? 400 : 90;
        const uint32_t now = FrameClockNow();
        LastPlays& p = Plays();
        // Unsigned subtraction keeps the gap right when the clock wraps; played lets the first
        // play through at any clock value.
        if (p.played[id] && now - p.at[id] < least)
            return;
        p.at[id] = now;
        p.played[id] = true;
    }
    SceneHost& host = TheSceneHost();
    bool played = false;
    // Slot 2 is tried only if slot 4 cannot play.
    if (id == 2)
        played = host.ReplayEffect(4) || host.ReplayEffect(2);
    else if (id == 0 || id == 1 || id == 3)
        played = host.ReplayEffect(id + 2);
    if (!played)
        host.ReplayEffect(id == 0 || id == 3 || id == 4 ? 1 : 0);
}

void NoteLevel(int32_t level)
{
    if (level < 0)
        return;
    EngineState& e = theEngine;
    // While lastKnownLevel is negative the level is just recorded. Drops are stored too, so 5, 4,
    // 5 sounds at the second 5.
    if (e.lastKnownLevel >= 0 && level > e.lastKnownLevel)
        PlaySceneSound(3);
    e.lastKnownLevel = level;
}

}  // namespace kestrin
