/*
 * Plays short hand-made songs through MidiPlayer with its output sent to a scratch WAV file, so no
 * sound card is needed. The callback given to Play does the real sleeping, and by its return value
 * decides whether the song goes on (false) or stops (true); the tests also use it to look at the
 * synthesizer in the middle of a song. They cover a song that runs to its end, one that is
 * stopped, the effect of single messages on their channels, and a player that could not open.
 */
#include "platform/audio/MidiPlayer.h"
#include "platform/audio/tests/SoundFiles.h"

#include <fluidsynth.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

uint32_t Message(int status, int data1, int data2 = 0)
{
    // Packs a short MIDI message with the status in the lowest byte: Message(0x90, 60, 110) is
    // 0x6E3C90.
    return static_cast<uint32_t>(status | data1 << 8 | data2 << 16);
}

// Two piano keys for a quarter of a second, then all sound off.
std::vector<SongEvent> ShortSong()
{
    // Key 60 is released by a note-on with velocity 0 and key 67 by a real note-off, so both ways
    // of ending a note occur.
    return {{0, Message(0xC0, 0)},        {0, Message(0x90, 60, 110)}, {0, Message(0x90, 67, 110)},
            {250, Message(0x90, 60, 0)}, {250, Message(0x80, 67, 64)}, {300, Message(0xB0, 120, 0)}};
}

// An organ key held for 20 s: it sounds for as long as it is held.
std::vector<SongEvent> LongSong()
{
    return {{0, Message(0xC0, 19)}, {0, Message(0x90, 48, 120)}, {20000, Message(0x80, 48, 0)}};
}

MidiPlayer::Options FileOutput(const std::string& path)
{
    MidiPlayer::Options o;
    // FluidSynth's "file" driver renders into the named file instead of a sound device.
    o.driver = "file";
    o.fileName = path;
    return o;
}

bool KeyHeld(fluid_synth_t* synth, int key)
{
    fluid_voice_t* voices[64] = {};
    // The id -1 asks for voices of any id. Slots beyond the active voices stay null, hence the
    // null test in the loop.
    fluid_synth_get_voicelist(synth, voices, 64, -1);
    // A voice that has had its note-off but is still fading does not count as on, so this reports
    // held keys and not audible ones. The channel is not looked at, so songs checked this way need
    // a different key on each channel.
    for (fluid_voice_t* v : voices)
        if (v && fluid_voice_get_key(v) == key && fluid_voice_is_on(v))
            return true;
    return false;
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
        const auto start = Clock::now();
        const auto result = player.Play(ShortSong(), [&](int ms) {
            ++waits;
            EXPECT_GT(ms, 0);
            EXPECT_LE(ms, MidiPlayer::kStopPollMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(ms));
            return false;
        }, &error);
        EXPECT_EQ(result, SongOutput::Result::Ended) << error;
        // The last event is due at 300 ms on a millisecond clock.
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(299));
        // Covering 300 ms in waits of 50 ms takes five to reach the events at 250 ms and one more
        // for the last.
        EXPECT_GE(waits, 6);
        EXPECT_TRUE(SoundFiles::FallsSilent(player, 500));
    }
    // The player went out of scope above, so its output file is finished before it is read.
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
        // The sixth wait returns true, which asks for the stop long before the note-off at 20 s;
        // the two-second bound below shows that Play did not sit out the song.
        return ++waits == 6;
    }, &error);
    EXPECT_EQ(result, SongOutput::Result::Stopped);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));
    EXPECT_GT(voicesWhilePlaying, 0);
    const auto stopped = Clock::now();
    // FallsSilent returns as soon as no voice is left, so the tighter 100 ms check below measures
    // how long the silencing really took.
    EXPECT_TRUE(SoundFiles::FallsSilent(player, 500));
    EXPECT_LT(Clock::now() - stopped, std::chrono::milliseconds(100));
}

// Each kind of short message as the synthesizer's own call, looked at while the
// song waits for its last event.
TEST(MidiPlayerTest, MessagesReachTheChannels)
{
    SoundFiles files;
    MidiPlayer player(FileOutput(files.Path("messages.wav")));
    std::string error;
    ASSERT_TRUE(player.Open(&error)) << error;
    fluid_synth_t* synth = player.Synth();
    const std::vector<SongEvent> song = {
        {0, Message(0xC2, 40)},         {0, Message(0xB3, 7, 100)},     {0, Message(0xE1, 0x11, 0x55)},
        {0, Message(0xA5, 60, 33)},     {0, Message(0xD4, 77)},         {0, Message(0x90, 60, 100)},
        {0, Message(0x91, 64, 100)},    {0, Message(0x92, 67, 100)},    {100, Message(0x90, 60, 0)},
        {100, Message(0x81, 64, 40)},   {300, Message(0xB2, 120, 0)}};
    std::vector<std::string> seen;
    const auto result = player.Play(song, [&](int ms) {
        // Sleeping at most 10 ms wakes the player early on purpose. It has to wait again for the
        // rest, which gives many looks between two events.
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min(ms, 10)));
        int sfont = 0, bank = 0, program = 0, volume = 0, bend = 0;
        fluid_synth_get_program(synth, 2, &sfont, &bank, &program);
        fluid_synth_get_cc(synth, 3, 7, &volume);
        fluid_synth_get_pitch_bend(synth, 1, &bend);
        // Each look becomes one line of text: the program of channel 2, controller 7 of channel 3,
        // the bend of channel 1, then a 1 or 0 for keys 60, 64 and 67.
        seen.push_back(std::to_string(program) + " " + std::to_string(volume) + " " + std::to_string(bend) + " " +
                       std::to_string(KeyHeld(synth, 60)) + std::to_string(KeyHeld(synth, 64)) +
                       std::to_string(KeyHeld(synth, 67)));
        return false;
    }, &error);
    EXPECT_EQ(result, SongOutput::Result::Ended);
    ASSERT_FALSE(seen.empty());
    // 0x11 | 0x55 << 7 = 10897.
    EXPECT_EQ(seen.front(), "40 100 10897 111");
    // At 100 ms keys 60 and 64 are released. Key 67 still counts as held, because its
    // all-sound-off at 300 ms is sent after the last wait.
    EXPECT_EQ(seen.back(), "40 100 10897 001");
}

TEST(MidiPlayerTest, NoOutputSaysWhy)
{
    SoundFiles files;
    MidiPlayer::Options o = FileOutput(files.Path("none.wav"));
    o.soundFont = files.Path("no-such.sf2");
    MidiPlayer noFont(o);
    std::string error;
    EXPECT_FALSE(noFont.Open(&error));
    EXPECT_NE(error.find("sound font"), std::string::npos) << error;
    // Cleared so that the text checked below can only come from Play.
    error.clear();
    EXPECT_EQ(noFont.Play(ShortSong(), [](int) { return false; }, &error), SongOutput::Result::Failed);
    EXPECT_EQ(error, "no output open");
}

} // namespace

}  // namespace platform
