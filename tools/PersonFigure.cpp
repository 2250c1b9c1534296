/*
 * Paints one frame of a simple person into a sheet whose frames lie side by side. Draw places the
 * body from fixed pixel offsets, either lying or upright, and paints from back to front so that
 * later parts cover earlier ones. Upright figures are measured up from the bottom row and get
 * their head from Head, which builds on Disc. Each frame ends with its own number in the top right
 * corner.
 */
#include "tools/PersonFigure.h"

#include <string>

namespace {

constexpr uint32_t kSkin = 0xFFF0C8A0u;
constexpr uint32_t kHair = 0xFF201810u;
constexpr uint32_t kBoots = 0xFF302418u;
constexpr uint32_t kEye = 0xFF101010u;

// The extra r / 2 rounds the outline: for r = 7 the limit is 52, so (7, 1) with 50 is filled,
// where a plain 49 would leave a single pixel at each tip.
void Disc(PixelImage& image, int cx, int cy, int r, uint32_t colour)
{
    for (int y = -r; y <= r; ++y)
        for (int x = -r; x <= r; ++x)
            if (x * x + y * y <= r * r + r / 2)
                image.Set(cx + x, cy + y, colour);
}

// Direction 0 shows the back of the head, 2 the face, 1 a profile looking right and 3 one looking
// left. The hair uses the same limit of 52 as the radius 7 disc, so it ends exactly on the head's
// edge.
void Head(PixelImage& image, int cx, int cy, int direction)
{
    Disc(image, cx, cy, 7, kSkin);
    // Hair over the top, a topknot, and all of it seen from behind.
    for (int y = -7; y <= (direction == 0 ? 6 : -2); ++y)
        for (int x = -7; x <= 7; ++x)
            if (x * x + y * y <= 52)
                image.Set(cx + x, cy + y, kHair);
    Disc(image, cx, cy - 9, 3, kHair);
    if (direction == 2) {
        image.Set(cx - 2, cy + 1, kEye);
        image.Set(cx + 2, cy + 1, kEye);
        image.FillRect(cx - 1, cy + 4, 3, 1, 0xFFB06060u);
    } else if (direction == 1 || direction == 3) {
        const int side = direction == 1 ? 1 : -1;
        image.Set(cx + 3 * side, cy + 1, kEye);
        // hair covers the back of the head
        for (int y = -2; y <= 4; ++y)
            image.FillRect(direction == 1 ? cx - 7 : cx + 4, cy + y, 4, 1, kHair);
    }
}

} // namespace

void PersonFigure::Draw(PixelImage& sheet, int frame, int width, int height, Pose pose, int step, int direction,
                        uint32_t robe, uint32_t trim)
{
    const int left = frame * width;
    const int cx = left + width / 2;
    const uint32_t shade = PixelImage::Mix(robe, 0xFF000000u, 35);
    // Lying figures are placed from the frame's left edge, not its centre, and reach column 43. A
    // frame narrower than 44 would let the boots run into the next one.
    if (pose == kFaint || pose == kSleep) {
        // Lying on the ground, head to the left.
        const int y = height - 10;
        sheet.FillRect(left + 12, y - 5, 26, 9, robe);
        sheet.FillRect(left + 12, y - 5, 26, 2, shade);
        sheet.FillRect(left + 22, y - 5, 2, 9, trim);
        sheet.FillRect(left + 38, y - 3, 6, 5, kBoots);
        Disc(sheet, left + 7, y - 1, 5, kSkin);
        sheet.FillRect(left + 2, y - 6, 5, 10, kHair);
        if (pose == kSleep) {
            sheet.DrawText(left + 10, y - 22, "Z", 1, 0xFFFFFFFFu);
            sheet.DrawText(left + 15, y - 28, "Z", 1, 0xFFFFFFFFu);
        } else {
            sheet.FillRect(left + 8, y - 2, 2, 1, kEye);
        }
    } else {
        const bool sitting = pose == kSit;
        const int foot = height - 1;
        // With height 64 a standing figure has foot 63, hip 45, shoulder 21 and head centre 13,
        // and its topknot reaches up to row 1. Sitting moves everything from the hip up 10 rows
        // down.
        const int hip = sitting ? foot - 8 : foot - 18;
        const int shoulder = hip - 24;
        // Legs: apart and together as the walk steps; folded when sitting.
        int stride = 0;
        // Steps 0 to 3 give strides 0, 4, 0 and -4; any other odd step would also give -4.
        if (pose == kWalk)
            stride = step % 2 == 0 ? 0 : (step == 1 ? 4 : -4);
        if (sitting) {
            sheet.FillRect(cx - 9, foot - 5, 18, 5, kBoots);
        } else if (direction == 1 || direction == 3) {
            sheet.FillRect(cx - 3 + stride, hip, 4, foot - hip - 2, shade);
            sheet.FillRect(cx - 1 - stride, hip, 4, foot - hip - 2, robe);
            sheet.FillRect(cx - 4 + stride, foot - 2, 6, 3, kBoots);
            sheet.FillRect(cx - 2 - stride, foot - 2, 6, 3, kBoots);
        } else {
            // Seen from front or back, a step shows as a foot raised 2 pixels: the left one on the
            // sheet at step 1, the right one at step 3.
            const int lift = pose == kWalk && step % 2 == 1 ? 2 : 0;
            sheet.FillRect(cx - 6, hip, 4, foot - hip - 2 - (step == 1 ? lift : 0), shade);
            sheet.FillRect(cx + 2, hip, 4, foot - hip - 2 - (step == 3 ? lift : 0), shade);
            sheet.FillRect(cx - 7, foot - 2 - (step == 1 ? lift : 0), 6, 3, kBoots);
            sheet.FillRect(cx + 1, foot - 2 - (step == 3 ? lift : 0), 6, 3, kBoots);
        }
        // The robe, widening toward the hem.
        for (int y = shoulder; y <= hip + 2; ++y) {
            // The half width grows by one every 4 rows, from 7 at the shoulder to 13 at the hem 26
            // rows below. Drawn after the legs, the robe hides where they begin.
            const int half = 7 + (y - shoulder) / 4;
            sheet.FillRect(cx - half, y, 2 * half, 1, y == shoulder ? shade : robe);
        }
        sheet.FillRect(cx - 9, shoulder + 13, 18, 3, trim); // sash
        if (direction == 2)
            sheet.FillRect(cx - 1, shoulder, 2, 13, trim); // collar
        // Arms swing against the legs.
        const int swing = pose == kWalk ? -stride / 2 : 0;
        if (direction == 1 || direction == 3) {
            sheet.FillRect(cx - 2 + swing, shoulder + 2, 4, 17, shade);
            sheet.FillRect(cx - 1 + swing, shoulder + 18, 3, 3, kSkin);
        } else {
            sheet.FillRect(cx - 11, shoulder + 2 + swing, 3, 17, shade);
            sheet.FillRect(cx + 8, shoulder + 2 - swing, 3, 17, shade);
            sheet.FillRect(cx - 11, shoulder + 19 + swing, 3, 3, kSkin);
            sheet.FillRect(cx + 8, shoulder + 19 - swing, 3, 3, kSkin);
        }
        Head(sheet, cx, shoulder - 8, direction);
    }
    sheet.DrawText(left + width - PixelImage::TextWidth(std::to_string(frame), 1) - 1, 1, std::to_string(frame), 1,
                   0xFFFFFFFFu);
}
