/*
 * Exercises MagicTable from files on disk to pixels in a buffer. WriteEffect builds and loads a
 * table with one record, StartEffect places effects, and Step advances the shared clock, redraws
 * and samples one pixel whose low byte tells the frame. Tests set drawX and drawY to the expected
 * top left corner before the first Step. The last test loads an absent table and then a generated
 * one.
 */
#include "kestrin/view/EngineState.h"
#include "kestrin/fight/MagicTable.h"
#include "kestrin/view/tests/TestPngFile.h"
#include "kestrin/view/tests/ViewFixture.h"
#include "platform/fs/ProgramFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace kestrin {
using namespace ::platform;

namespace {

// One effect "spark": a sheet of frames 8x8, frame n filled with the colour 0xFF0000nn
// (n from 1), the key magenta at the top left of frame 0.
class MagicTableTest : public ViewFixture {
protected:
    // The clock in theEngine is shared between tests, so the state is reset before and after each
    // one; a leftover clock value would shift the frame timing of the next test.
    void SetUp() override
    {
        ViewFixture::SetUp();
        ResetEngineState();
    }
    void TearDown() override
    {
        ResetEngineState();
        ViewFixture::TearDown();
    }
    void WriteEffect(int frames, const std::string& values)
    {
        WriteFile("GameData/Fight/Magic/Magic.txt", "nums 1\r\nid 0\r\npath spark\r\n");
        WriteFile("GameData/Fight/magic/spark.txt", values);
        // After 32 filler bytes comes the frame count, low byte first, so a count must fit into
        // one byte here.
        std::string header(32, '\xEE');
        for (int v : {frames, 0, 0, 0})
            header += static_cast<char>(v);
        // The explicit length is needed because the literal holds zero bytes; without it the
        // string would end after the first 8.
        header += std::string("\x08\x00\x08\x00", 4);
        WriteFile("GameData/Fight/magic/spark.ini", header);
        std::vector<uint32_t> px(static_cast<std::size_t>(frames) * 8 * 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < frames * 8; ++x)
                px[static_cast<std::size_t>(y) * frames * 8 + x] = 0xFF000000u | static_cast<uint32_t>(x / 8 + 1);
        px[0] = 0xFFFF00FF;
        TestPngFile::WriteRgb(root + "/GameData/Fight/magic/spark.png", frames * 8, 8, px);
        ASSERT_TRUE(table.Load("GameData\\Fight\\Magic\\Magic.txt"));
    }
    // Draws once at the next clock step; returns the frame number seen at the
    // effect's place (0 when nothing was drawn).
    int Step()
    {
        ++theEngine.AnimationClock;
        // Clearing the view first keeps pixels of the previous step from counting as drawn. The
        // sample lies 4 pixels into the 8x8 frame, away from the key pixel in its corner.
        view.assign(384 * 320, 0);
        table.DrawAll(view.data(), 384, nullptr);
        return static_cast<int>(view[static_cast<std::size_t>(drawY + 4) * 384 + drawX + 4] & 0xFF);
    }

    MagicTable table;
    std::vector<uint32_t> view;
    int drawX = 0, drawY = 0;
};

TEST_F(MagicTableTest, FramesInTurnThenTheEffectEnds)
{
    WriteEffect(6, "startframe 1 countframe 4 framedelay 3 initx 32 inity 64");
    theEngine.AnimationClock = 2; // the next step is a multiple of 3
    table.StartEffect(0, 100, 200);
    drawX = 100 - 32, drawY = 200 - 64 - 16; // (68, 120)
    std::vector<int> seen;
    // Only steps that land on a multiple of 3 are sampled: with the clock at 2, the next Step
    // draws at 3. Twelve samples therefore span 36 clock steps. The bound of 60 stops the loop if
    // the effect fails to end.
    for (int i = 0; i < 60 && !table.Effects().empty(); ++i)
        if (theEngine.AnimationClock % 3 == 2)
            seen.push_back(Step());
        else
            Step();
    // Ticks 0..11: frames 1 to 4 of the sheet (colours 2 to 5), three ticks each.
    EXPECT_EQ(seen, (std::vector<int>{2, 2, 2, 3, 3, 3, 4, 4, 4, 5, 5, 5}));
    EXPECT_TRUE(table.Effects().empty());
}

TEST_F(MagicTableTest, ASingleFrameEffectIsDrawn)
{
    WriteEffect(1, "startframe 0 countframe 1 framedelay 2 initx 0 inity 0");
    drawX = 50, drawY = 50 - 16;
    table.StartEffect(0, 50, 50);
    int drawn = 0;
    // Frame 0 has colour 1, so a step counts only while that frame is visible.
    for (int i = 0; i < 30 && !table.Effects().empty(); ++i)
        drawn += Step() == 1;
    EXPECT_EQ(drawn, 6); // two ticks of three clock steps
    EXPECT_TRUE(table.Effects().empty());
}

TEST_F(MagicTableTest, KindsAreCheckedAndBadRecordsDrawSafely)
{
    WriteEffect(2, "startframe 5 countframe 0 framedelay -1 initx 0 inity 0");
    // The table has one record, so kind 0 is the only valid one; the values just outside it and
    // far beyond must start nothing.
    for (int kind : {-1, 1, 4, 1000})
        table.StartEffect(kind, 10, 10);
    EXPECT_TRUE(table.Effects().empty());
    // Starting the same kind twice at the same place must give two separate effects.
    table.StartEffect(0, 10, 30);
    table.StartEffect(0, 10, 30);
    ASSERT_EQ(table.Effects().size(), 2u);
    drawX = 10, drawY = 14;
    EXPECT_EQ(Step(), 0); // frame 5 of a two-frame sheet: nothing drawn, nothing read past it
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(table.Effects().empty());
}

TEST_F(MagicTableTest, GeneratedTableAndAMissingOne)
{
    MagicTable missing;
    EXPECT_FALSE(missing.Load("GameData\\Fight\\Magic\\Magic.txt"));
    EXPECT_EQ(missing.RecordCount(), 0);
    missing.StartEffect(0, 1, 1);
    EXPECT_TRUE(missing.Effects().empty());
    ASSERT_FALSE(traces.empty());
    EXPECT_NE(traces[0].find("Failed to load Magic Animated InfoTable"), std::string::npos);

    // From here files come from the generated data instead of the fixture's folder; the last line
    // of the test switches back to root.
    ProgramFolder::Override(SUITE_GAMEDATA_DIR);
    MagicTable generated;
    ASSERT_TRUE(generated.Load("GameData\\Fight\\Magic\\Magic.txt"));
    ASSERT_EQ(generated.RecordCount(), 5);
    const char* names[] = {"fire", "ice", "thunder", "poison", "heal"};
    const int frames[] = {6, 8, 5, 7, 4};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(generated.Record(i).path, names[i]);
        EXPECT_EQ(generated.Record(i).sheet.FrameCount(), frames[i]);
        EXPECT_NE(generated.Record(i).sheet.Pixels(), nullptr);
    }
    ProgramFolder::Override(root);
}

} // namespace

}  // namespace kestrin
