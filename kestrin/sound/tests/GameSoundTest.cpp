/*
 * Tests the effect slots of GameSound against wave files generated into the fixture's folder.
 * WriteEffects lays down the six files, Init loads them, and the tests then read the return values
 * of PlayEffect and ReplayEffect. Trace lines are gathered through a sink, so that a load failure
 * can be matched by its text. The last test follows the playback position to tell a running effect
 * from a restarted one.
 */
#include "kestrin/sound/GameSound.h"
#include "kestrin/view/tests/ViewFixture.h"
#include "tools/SoundWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <filesystem>
#include <mutex>

namespace kestrin {

namespace {

// The order follows the slot numbers used in the tests: Message.wav is slot 0 and sfx_hit.wav slot
// 4.
const char* const kEffectFiles[] = {"Message.wav", "MsgSent.wav", "sfx_click.wav",
                                    "sfx_map.wav", "sfx_hit.wav", "sfx_level.wav"};

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Effects on OpenAL Soft's null output: everything but the sound itself.
class GameSoundTest : public ViewFixture {
protected:
    // The output driver is chosen before a test creates its GameSound, and the variable replaces
    // any value already in the environment.
    void SetUp() override
    {
        ::setenv("ALSOFT_DRIVERS", "null", 1);
        ViewFixture::SetUp();
        GameSound::SetTraceSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            soundTraces.push_back(line);
        });
    }
    void TearDown() override
    {
        // The sink captures this fixture, so it is taken away before the fixture goes.
        GameSound::SetTraceSink(nullptr);
        ViewFixture::TearDown();
    }
    // Writes the six waves, except that the file named by except gets the replacement bytes, or is
    // left out when these are empty. The tone rises before each use, so a full set runs from 400
    // to 900 Hz.
    void WriteEffects(const std::string& except = {}, const std::string& replacement = {})
    {
        int hertz = 300;
        for (const char* name : kEffectFiles) {
            if (name == except) {
                if (!replacement.empty())
                    WriteFile(name, replacement);
                continue;
            }
            WriteFile(name, Text(SoundWriter::Wave({{hertz += 100, 400}})));
        }
    }
    bool Traced(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : soundTraces)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> soundTraces;
};

TEST_F(GameSoundTest, EffectsBeforeInitAndOutsideTheSlotsPlayNothing)
{
    WriteEffects();
    GameSound sound;
    // With no Init yet, both calls must return 0 and not touch a buffer.
    EXPECT_EQ(sound.PlayEffect(0, 0, 0, 0, 0), 0);
    EXPECT_EQ(sound.ReplayEffect(0, 0, 0, 0, 0), 0);
    ASSERT_EQ(sound.Init(), 1);
    // One below the first slot, one past the last, and one far outside.
    for (int slot : {-1, 6, 1000}) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(sound.PlayEffect(slot, 0, 0, 0, 0), 0);
        EXPECT_EQ(sound.ReplayEffect(slot, 0, 0, 0, 0), 0);
        EXPECT_EQ(sound.LoadWave("Message.wav", slot), 0);
    }
    for (int slot = 0; slot < GameSound::kEffectSlots; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(sound.PlayEffect(slot, sound.x, sound.y, sound.z, 0), 1);
        EXPECT_EQ(sound.PlayEffect(slot, sound.x, sound.y, sound.z, 0), 1); // playing: left alone
        EXPECT_EQ(sound.ReplayEffect(slot, sound.x, sound.y, sound.z, 0), 1);
    }
    // A second Init releases the first one's buffers and loads them again.
    EXPECT_EQ(sound.Init(), 1);
    EXPECT_EQ(sound.ReplayEffect(5, 0, 0, 0, 0), 1);
}

TEST_F(GameSoundTest, MissingOrBrokenEffectFiles)
{
    const std::string lying = [] {
        std::vector<uint8_t> b = SoundWriter::Wave({{440, 100}});
        b.resize(b.size() / 2); // the header still promises all of it
        return Text(b);
    }();
    struct Case {
        const char* file;
        std::string bytes; // empty: missing
        int init;
        const char* trace;
        int slot, play, replay;
    } cases[] = {
        {"Message.wav", "", 0, "Couldn't load Message.WAV!", 0, 1, 0},
        {"MsgSent.wav", lying, 0, "Couldn't load MsgSent.WAV!", 1, 1, 0},
        {"sfx_hit.wav", "", 1, "", 4, 1, 0},
        {"sfx_click.wav", lying, 1, "shorter than its header says", 2, 1, 0},
        {"sfx_map.wav", "RIFF", 1, "shorter than a WAV header", 3, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        // WriteEffects leaves an excepted file alone and does not delete it, so the previous
        // case's good copy has to go first or "missing" would not be missing.
        for (const char* name : kEffectFiles)
            std::filesystem::remove(root + "/" + name);
        WriteEffects(c.file, c.bytes);
        GameSound sound;
        EXPECT_EQ(sound.Init(), c.init);
        // An empty trace text is found in any line, so the sfx_hit.wav row asks for no particular
        // message.
        EXPECT_TRUE(Traced(c.trace));
        // Only the two message files make Init fail; a bad sfx file merely leaves its slot empty,
        // and the slots are tried for those cases alone.
        if (c.init == 1) {
            // An empty slot: PlayEffect has nothing to do, ReplayEffect says it failed
            // so the caller plays the stand-by slot.
            EXPECT_EQ(sound.PlayEffect(c.slot, 0, 0, 0, 0), c.play);
            EXPECT_EQ(sound.ReplayEffect(c.slot, 0, 0, 0, 0), c.replay);
            EXPECT_EQ(sound.ReplayEffect(0, 0, 0, 0, 0), 1);
        }
    }
}

TEST_F(GameSoundTest, EffectNamesMatchWithoutRegardToCase)
{
    // Without Message.wav in either spelling Init would return 0, so success shows that the
    // upper-case file was found.
    WriteEffects("Message.wav");
    WriteFile("MESSAGE.WAV", Text(SoundWriter::Wave({{500, 50}})));
    GameSound sound;
    EXPECT_EQ(sound.Init(), 1);
    EXPECT_EQ(sound.ReplayEffect(0, 0, 0, 0, 0), 1);
}

} // namespace

namespace {

TEST_F(GameSoundTest, PlayLeavesAPlayingEffectAloneAndReplayRestartsIt)
{
    WriteEffects();
    GameSound sound;
    ASSERT_EQ(sound.Init(), 1);
    const SoundBuffer3D& effect = sound.Effect(3);
    int32_t offset = 0;
    ASSERT_EQ(sound.PlayEffect(3, 0, 0, 0, 0), 1);
    // The null output plays in real time: wait (bounded) until the effect is well in.
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Ends when the position reaches 2000 samples, when reading it fails, or after five seconds.
    while (effect.GetSampleOffset(offset) == 0 && offset < 2000 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // A timeout has to fail here, because the comparisons below mean something only when the
    // effect is well past its start.
    ASSERT_GE(offset, 2000);
    ASSERT_EQ(sound.PlayEffect(3, 0, 0, 0, 0), 1);
    int32_t after = 0;
    ASSERT_EQ(effect.GetSampleOffset(after), 0);
    // A restart would have dropped the position back towards 0, below the value read before.
    EXPECT_GE(after, offset);
    ASSERT_EQ(sound.ReplayEffect(3, 0, 0, 0, 0), 1);
    ASSERT_EQ(effect.GetSampleOffset(after), 0);
    EXPECT_LT(after, offset);
}

} // namespace

}  // namespace kestrin
