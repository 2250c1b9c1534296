#pragma once
// A small person for the character model sheets: head, hair, robe, sash, legs,
// facing one of four ways, in one of the five poses, with its frame number in
// a corner for anyone checking which frame was drawn.
#include "tools/PixelImage.h"

#include <cstdint>

class PersonFigure {
public:
    enum Pose { kStand, kWalk, kFaint, kSleep, kSit };

    // Frame `frame` of a sheet of width x height frames; the feet stand on the
    // bottom row. direction: 0 up (the back), 1 right, 2 down (the face), 3 left.
    static void Draw(PixelImage& sheet, int frame, int width, int height, Pose pose, int step, int direction,
                     uint32_t robe, uint32_t trim);
};
