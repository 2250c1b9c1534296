/*
 * Checks the window geometry for each display mode and the four bytes that save the display
 * settings. ApplyDisplayMode takes its sizes from a fixed table, while FitFreeStretchView works
 * them out from a requested client size, in mode 3 only. The settings tests then go both ways,
 * from bytes into a DisplayState and from a state back to bytes.
 */
#include "kestrin/state/DisplaySettings.h"
#include "kestrin/state/DisplayState.h"

#include <gtest/gtest.h>

namespace kestrin {

namespace {

void ExpectGeometry(const DisplayState& s, int clientW, int clientH, int viewW, int viewH, int num, int den)
{
    EXPECT_EQ(s.clientWidth, clientW);
    EXPECT_EQ(s.clientHeight, clientH);
    EXPECT_EQ(s.viewWidth, viewW);
    EXPECT_EQ(s.viewHeight, viewH);
    EXPECT_EQ(s.scaleNumerator, num);
    EXPECT_EQ(s.scaleDenominator, den);
}

} // namespace

struct ModeCase {
    int mode, wantMode, clientW, clientH, viewW, viewH, num, den;
    bool scaled;
};

class ApplyDisplayModeTest : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ApplyDisplayModeTest, SetsSizesFromTheTable)
{
    const ModeCase& c = GetParam();
    DisplayState s;
    // Mode 2 differs from the mode 0 and 1 rows in each size, so a field that the second call
    // leaves unset shows up there.
    s.ApplyDisplayMode(2); // start from other values
    s.ApplyDisplayMode(c.mode);
    EXPECT_EQ(s.displayMode, c.wantMode);
    EXPECT_EQ(s.scaledInterface, c.scaled);
    ExpectGeometry(s, c.clientW, c.clientH, c.viewW, c.viewH, c.num, c.den);
}

// The view is 384 x 320 times the scale, rounded down: 384 * 900 / 520 is 664.6 and gives 664.
// Modes outside 0 to 3 are pulled to the nearer end, so -5 acts as 0 and 9 as 3.
INSTANTIATE_TEST_SUITE_P(Modes, ApplyDisplayModeTest,
                         ::testing::Values(ModeCase{0, 0, 635, 520, 384, 320, 1, 1, false},
                                           ModeCase{1, 1, 824, 688, 576, 480, 3, 2, true},
                                           // truncated, not 665 x 554
                                           ModeCase{2, 2, 1099, 900, 664, 553, 900, 520, true},
                                           ModeCase{3, 3, 1099, 900, 664, 553, 900, 520, true},
                                           ModeCase{-5, 0, 635, 520, 384, 320, 1, 1, false},
                                           ModeCase{9, 3, 1099, 900, 664, 553, 900, 520, true}));

struct FitCase {
    int w, h;
    bool imagesHidden;
    int clientW, clientH, viewW, viewH, num, den;
};

class FitFreeStretchViewTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FitFreeStretchViewTest, KeepsProportionAndMinimums)
{
    const FitCase& c = GetParam();
    DisplayState s;
    s.ApplyDisplayMode(3);
    // Set before the fit, which depends on it: at 800 x 400 the view is 484 wide with images
    // hidden and 295 without, 246 high in both.
    s.imagesHidden = c.imagesHidden;
    s.FitFreeStretchView(c.w, c.h);
    ExpectGeometry(s, c.clientW, c.clientH, c.viewW, c.viewH, c.num, c.den);
    EXPECT_TRUE(s.scaledInterface);
}

// The side that limits supplies the scale. 100 x 100 is first raised to 400 x 300; the height
// limits, and 384 * 300 / 520 = 221.5 rounds to 222, unlike the truncated table sizes.
INSTANTIATE_TEST_SUITE_P(
    Sizes, FitFreeStretchViewTest,
    ::testing::Values(
        // h = 655 > 400: the height limits
        FitCase{800, 400, false, 800, 400, 295, 246, 400, 520},
        // h = 520 <= 900: the width limits
        FitCase{635, 900, false, 635, 900, 384, 320, 635, 635},
        FitCase{100, 100, false, 400, 300, 222, 185, 300, 520},
        FitCase{800, 400, true, 800, 400, 484, 246, 400, 520}));

// In another mode the call must leave the sizes that the table set.
TEST(FitFreeStretchView, OnlyInModeThree)
{
    DisplayState s;
    s.ApplyDisplayMode(1);
    s.FitFreeStretchView(2000, 2000);
    EXPECT_EQ(s.clientWidth, 824);
    EXPECT_EQ(s.viewWidth, 576);
}

// Halves round away from zero, so -3/2 gives -2, and a zero divisor gives -1. The last row's
// product, 10,000,000,000, does not fit in 32 bits and needs a wider intermediate.
TEST(MulDiv, RoundsToNearest)
{
    struct { int a, b, c, want; } cases[] = {
        {384, 400, 520, 295}, {1, 1, 2, 1}, {3, 1, 2, 2}, {-3, 1, 2, -2}, {5, 1, 0, -1}, {100000, 100000, 100000, 100000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << "*" << c.b << "/" << c.c);
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.want) << c.a << "*" << c.b << "/" << c.c;
    }
}

// The bytes are read by different rules: a mode above 3 becomes 3, music and hidden images are on
// for a nonzero value such as 2 or 5, but classification is on only for exactly 1.
TEST(DisplaySettings, ReadsTheFourBytes)
{
    struct Case {
        uint8_t bytes[4];
        int mode;
        bool music, hidden, classify;
    } cases[] = {
        {{0, 0, 0, 0}, 0, false, false, false},
        {{7, 0, 0, 0}, 3, false, false, false},
        {{3, 0, 0, 0}, 3, false, false, false},
        {{1, 2, 5, 2}, 1, true, true, false},
        {{2, 1, 0, 1}, 2, true, false, true},
    };
    for (const auto& c : cases) {
        // The casts make the bytes print as numbers; a uint8_t would stream as a character.
        SCOPED_TRACE(testing::Message() << "bytes " << int(c.bytes[0]) << "," << int(c.bytes[1]) << ","
                                        << int(c.bytes[2]) << "," << int(c.bytes[3]));
        DisplayState s;
        DisplaySettings::FromBytes(c.bytes).ApplyTo(s);
        EXPECT_EQ(s.displayMode, c.mode);
        EXPECT_EQ(s.backgroundMusic, c.music);
        EXPECT_EQ(s.imagesHidden, c.hidden);
        EXPECT_EQ(s.messageClassification, c.classify);
    }
}

TEST(DisplaySettings, WritesCurrentStateWithClassificationAsZeroOrOne)
{
    DisplayState s;
    s.ApplyDisplayMode(2);
    s.backgroundMusic = true;
    s.messageClassification = true;
    // Filled with 9 so that a byte left unwritten fails the checks.
    uint8_t bytes[4] = {9, 9, 9, 9};
    DisplaySettings::FromState(s).ToBytes(bytes);
    EXPECT_EQ(bytes[0], 2);
    EXPECT_EQ(bytes[1], 1);
    EXPECT_EQ(bytes[2], 0);
    EXPECT_EQ(bytes[3], 1);
}

}  // namespace kestrin
