#pragma once
#include <cstdint>

namespace kestrin {

// The scene's sound effects: 0 click, 1 entering a room, 2 a hit, 3 a level gained.
void PlaySceneSound(int id);
// Plays the level sound when the level rose since last seen.
void NoteLevel(int32_t level);
// Forgets when each sound last played (tests, a new session).
void ResetSceneSounds();

}  // namespace kestrin
