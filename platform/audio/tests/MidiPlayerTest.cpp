#include "platform/audio/MidiPlayer.h"
#include "platform/audio/tests/SoundFiles.h"
#include "tools/SoundWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

std::vector<uint8_t> ShortSong()
{
    SoundWriter::Track t;
    t.Tempo(400000);
    t.Program(0, 0);
    t.Notes(0, {60, 67}, SoundWriter::kDivision / 2, 110);
    t.SoundOff(0);
    return SoundWriter::Midi(0, {t});
}

std::vector<uint8_t> LongSong()
{
    SoundWriter::Track t;
    t.Program(0, 19); // organ: sounds for as long as the key is held
    t.Notes(0, {48}, SoundWriter::kDivision * 40, 120);
    return SoundWriter::Midi(0, {t});
}

MidiPlayer::Options FileOutput(const std::string& path)
{
    MidiPlayer::Options o;
    o.driver = "file";
    o.fileName = path;
    return o;
}

TEST(MidiPlayerTest, AGeneratedSongReachesTheFileOutput)
{
    SoundFiles files;
    const std::string out = files.Path("song.wav");
    {
        MidiPlayer player(FileOutput(out));
        std::string error;
        ASSERT_TRUE(player.Open(&error)) << error;
        int waits = 0;
        const auto result = player.Play(ShortSong(), [&](int ms) {
            ++waits;
            EXPECT_EQ(ms, MidiPlayer::kStopPollMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return false;
        }, &error);
        EXPECT_EQ(result, SongOutput::Result::Ended) << error;
        EXPECT_GT(waits, 3);
        EXPECT_EQ(player.ActiveVoices(), 0);
    }
    EXPECT_GT(SoundFiles::Peak(out), 1000);
}

TEST(MidiPlayerTest, StopSilencesEveryChannelAtOnce)
{
    SoundFiles files;
    MidiPlayer player(FileOutput(files.Path("stop.wav")));
    std::string error;
    ASSERT_TRUE(player.Open(&error)) << error;
    int waits = 0;
    int voicesWhilePlaying = 0;
    const auto start = Clock::now();
    const auto result = player.Play(LongSong(), [&](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        voicesWhilePlaying = std::max(voicesWhilePlaying, player.ActiveVoices());
        return ++waits == 6;
    }, &error);
    EXPECT_EQ(result, SongOutput::Result::Stopped);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2)); // the song itself lasts 20 s
    EXPECT_GT(voicesWhilePlaying, 0);
    // Voices end at the synthesizer's next block, a few milliseconds on.
    const auto limit = Clock::now() + std::chrono::milliseconds(500);
    while (player.ActiveVoices() > 0 && Clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(player.ActiveVoices(), 0);
    EXPECT_LT(Clock::now() + std::chrono::milliseconds(400), limit);
}

TEST(MidiPlayerTest, RefusedSongsAndMissingOutputSayWhy)
{
    SoundFiles files;
    MidiPlayer player(FileOutput(files.Path("refused.wav")));
    std::string error;
    ASSERT_TRUE(player.Open(&error)) << error;
    const std::vector<uint8_t> junk(64, 'x');
    const auto noStop = [](int) { return false; };
    EXPECT_EQ(player.Play(junk, noStop, &error), SongOutput::Result::Refused);
    EXPECT_FALSE(error.empty());

    // A track cut inside an event.
    std::vector<uint8_t> cut = ShortSong();
    cut.resize(cut.size() - 6);
    cut[18] = 0;
    cut[21] = static_cast<uint8_t>(cut.size() - 22);
    error.clear();
    EXPECT_EQ(player.Play(cut, noStop, &error), SongOutput::Result::Refused);
    EXPECT_FALSE(error.empty());

    MidiPlayer::Options o = FileOutput(files.Path("none.wav"));
    o.soundFont = files.Path("no-such.sf2");
    MidiPlayer noFont(o);
    error.clear();
    EXPECT_FALSE(noFont.Open(&error));
    EXPECT_NE(error.find("sound font"), std::string::npos) << error;
    EXPECT_EQ(noFont.Play(ShortSong(), noStop, &error), SongOutput::Result::Refused);
}

} // namespace
