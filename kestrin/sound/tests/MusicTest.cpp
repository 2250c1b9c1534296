/*
 * Runs the music side of GameSound from the sound folder to the output and back to the end-of-song
 * notice. Most tests plug in FakeOutput, which records the songs it is handed, while the last two
 * use MidiPlayer writing to a wave file. The music thread shares the log and the trace lines with
 * the test, so both are read under a mutex. Its notice is posted to the queue and runs only when
 * the test runs the queue, which is why a test calls Settle before it looks at ended.
 */
#include "kestrin/sound/GameSound.h"
#include "kestrin/sound/MidiSong.h"
#include "kestrin/sound/MusicPlaylist.h"
#include "kestrin/view/tests/ViewFixture.h"
#include "platform/audio/MidiPlayer.h"
#include "platform/audio/tests/SoundFiles.h"
#include "platform/ui/EventQueue.h"
#include "tools/SoundWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace kestrin {
using namespace ::platform;

namespace {

using Result = SongOutput::Result;

std::string Text(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

constexpr uint8_t kLabelStatus = 0xBF; // controller 16 on channel 16 carries the label
constexpr uint8_t kLabelController = 0x10;

// A short song that names itself in controller messages, so a fake output can
// tell which file it was given.
SoundWriter::Track LabelTrack(const std::string& label)
{
    // Spells out the status byte for every character, each at delta time 0, so the label takes no
    // playing time.
    SoundWriter::Track t;
    for (char c : label)
        t.Raw({0x00, kLabelStatus, kLabelController, static_cast<uint8_t>(c)});
    return t;
}

// A label, one short note and a sound-off message: enough to be playable, yet over quickly when it
// goes through a real player.
std::vector<uint8_t> Song(const std::string& label)
{
    SoundWriter::Track t = LabelTrack(label);
    t.Program(0, 0);
    t.Notes(0, {64}, SoundWriter::kDivision / 4, 100);
    t.SoundOff(0);
    return SoundWriter::Midi(0, {t});
}

std::string LabelOf(const std::vector<SongEvent>& song)
{
    // The low 16 bits hold status and controller, 0x10BF here, and the character sits above them:
    // 'g' arrives as 0x6710BF.
    std::string label;
    for (const SongEvent& e : song)
        if ((e.message & 0xFFFF) == (kLabelStatus | kLabelController << 8))
            label += static_cast<char>(e.message >> 16);
    return label;
}

// Records what the music thread hands over; plays each song until told otherwise.
struct FakeOutput : SongOutput {
    // Lives in the fixture because the factory makes new outputs that GameSound owns. The mutex
    // guards the vectors; the flags are atomic so a test can flip or poll them while a song plays.
    struct Log {
        std::mutex mutex;
        std::vector<std::string> played;
        std::vector<std::vector<SongEvent>> songs;
        std::vector<float> volumes;
        std::atomic<bool> holdUntilStopped{false};
        std::atomic<bool> failOpen{false};
        std::atomic<int> playing{0};
    };
    explicit FakeOutput(Log* log) : log(log) {}
    bool Open(std::string* error) override
    {
        if (log->failOpen) {
            *error = "no synthesizer";
            return false;
        }
        return true;
    }
    // Notes the song before it looks at the stop signal, so even a song stopped at once counts as
    // played.
    Result Play(const std::vector<SongEvent>& song, const StopWait& stopWait, std::string*) override
    {
        {
            // The lock ends with this block; held during the waits below, it would block a test
            // that reads the log while the song plays.
            std::lock_guard<std::mutex> lock(log->mutex);
            log->played.push_back(LabelOf(song));
            log->songs.push_back(song);
        }
        // Asks for a stop without waiting, so a signal that is already set ends the song before
        // playing rises.
        if (stopWait(0))
            return Result::Stopped;
        ++log->playing;
        Result r = Result::Ended;
        // Holds the song in steps of the real player's poll time. Clearing holdUntilStopped lets
        // it end normally, and the limit of 200 steps keeps a lost stop signal from hanging the
        // test.
        for (int i = 0; log->holdUntilStopped && i < 200; ++i)
            if (stopWait(MidiPlayer::kStopPollMs)) {
                r = Result::Stopped;
                break;
            }
        // Falls back before the return, so a test that sees the thread idle also sees playing at
        // 0.
        --log->playing;
        return r;
    }
    void SetVolume(float level) override
    {
        std::lock_guard<std::mutex> lock(log->mutex);
        log->volumes.push_back(level);
    }
    Log* log;
};

class MusicTest : public ViewFixture {
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        GameSound::SetTraceSink([this](const std::string& line) {
            std::lock_guard<std::mutex> lock(mutex);
            musicTraces.push_back(line);
        });
        // The notice only counts by default; a test that wants the next song to start sets its own
        // target.
        sound.SetSongEndTarget(&queue, [this] { ++ended; });
        sound.SetSongOutputFactory([this] { return std::make_unique<FakeOutput>(&log); });
    }
    void TearDown() override
    {
        // The music thread writes to log and musicTraces, which are declared after sound and so
        // destroyed before it. It has to be idle before the fixture goes.
        sound.StopMusic();
        EXPECT_TRUE(sound.WaitMusicIdle(5000));
        GameSound::SetTraceSink(nullptr);
        ViewFixture::TearDown();
    }
    void WriteSong(const std::string& name, const std::vector<uint8_t>& bytes) { WriteFile("sound/" + name, Text(bytes)); }
    std::vector<std::string> Played()
    {
        // Returns a copy made under the lock, which the caller can compare while the thread
        // carries on.
        std::lock_guard<std::mutex> lock(log.mutex);
        return log.played;
    }
    bool Traced(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(mutex);
        for (const std::string& line : musicTraces)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    // For what the music thread changes without posting a call: looks every 2 ms, up to 5 s.
    static bool WaitUntil(const std::function<bool()>& done)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // Looks once more after the time limit, so a condition met during the last sleep still
        // counts.
        return done();
    }
    // Runs posted calls until the music thread is done and its notice, if any, ran.
    void Settle()
    {
        // Waiting comes first: once the thread is idle its notice has been posted, and RunPending
        // then delivers it.
        ASSERT_TRUE(sound.WaitMusicIdle(20000));
        queue.RunPending();
    }

    EventQueue queue;
    GameSound sound;
    FakeOutput::Log log;
    int ended = 0;
    std::mutex mutex;
    std::vector<std::string> musicTraces;
};

// Compared as text, "10 b" would come before "2 a"; by number it comes third. The two songs with
// number 2 are ordered by lower-cased name, where '.' sorts before '2', so "2 a.mid" leads "2
// A2.mid".
TEST_F(MusicTest, SongsPlayInTurnByLeadingNumberThenName)
{
    for (const char* name : {"10 b.mid", "2 a.mid", "x.mid", "2 A2.mid"})
        WriteSong(name, Song(name));
    // Neither a file with another extension nor a folder whose name ends in .mid may enter the
    // list.
    WriteSong("notes.txt", Song("notes.txt"));
    std::filesystem::create_directories(root + "/sound/3 folder.mid");
    // The main window starts the next song on each notice.
    sound.SetSongEndTarget(&queue, [this] {
        // Stops restarting at the fifth notice, one more than there are songs, so the last play
        // shows the list wrapping round to its first entry.
        if (++ended < 5)
            sound.StartMusic();
    });
    sound.StartMusic();
    ASSERT_TRUE(queue.RunUntil([this] { return ended == 5; }, std::chrono::milliseconds(20000)));
    EXPECT_EQ(Played(), (std::vector<std::string>{"2 a.mid", "2 A2.mid", "10 b.mid", "x.mid", "2 a.mid"}));
    EXPECT_EQ(sound.SongCounter(), 5);
    EXPECT_TRUE(Traced("OK playing (midiOut)"));
}

TEST_F(MusicTest, LeadingNumbers)
{
    // A minus sign is no digit, so "-3.mid" counts as having no number. The longest number is cut
    // at 1234567, as soon as the value has passed kNoNumber.
    const struct {
        const char* name;
        int32_t number;
    } cases[] = {{"2 town.mid", 2}, {"10fight.mid", 10}, {"x.mid", 1000000}, {"0.mid", 0},
                 {"999999 a.mid", 999999}, {"12345678.mid", 1234567}, {"-3.mid", 1000000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MusicPlaylist::LeadingNumber(c.name), c.number);
    }
    EXPECT_TRUE(MusicPlaylist::SortsBefore("/s/2 town.mid", "/s/10 fight.mid"));
    EXPECT_TRUE(MusicPlaylist::SortsBefore("/s/999999.mid", "/s/a.mid"));
    // An unnumbered name stands at 1000000, so a larger leading number sorts behind it, while
    // 999999 still comes before.
    EXPECT_TRUE(MusicPlaylist::SortsBefore("/s/a.mid", "/s/1234567.mid"));
}

TEST_F(MusicTest, BadSongsArePassedOverWithinOneThread)
{
    WriteSong("1 short.mid", std::vector<uint8_t>(13, 'M'));
    WriteSong("2 good.mid", Song("good"));
    WriteSong("3 junk.mid", std::vector<uint8_t>(100, 'x'));
    sound.StartMusic();
    Settle();
    EXPECT_EQ(Played(), (std::vector<std::string>{"good"}));
    // The refused first file gives no notice of its own; only the song that played does.
    EXPECT_EQ(ended, 1);
    EXPECT_TRUE(Traced("1 short.mid: FAIL parse/load mid: size 13"));
    // The next thread goes on after the song that played.
    sound.StartMusic();
    Settle();
    EXPECT_EQ(Played(), (std::vector<std::string>{"good", "good"}));
    EXPECT_TRUE(Traced("3 junk.mid: FAIL parse/load mid: no MThd header"));
    // Refused files count too: the first thread took "1 short" and "2 good", the second "3 junk",
    // "1 short" and "2 good".
    EXPECT_EQ(sound.SongCounter(), 5);
}

TEST_F(MusicTest, ABrokenTrackPlaysUpToItsBreak)
{
    SoundWriter::Track t = LabelTrack("cut");
    t.Program(0, 0);
    t.Notes(0, {64}, SoundWriter::kDivision, 100);
    t.Raw({0x00, 0x90, 0x3C}); // a note cut after its key
    std::vector<uint8_t> bytes = SoundWriter::Midi(0, {t});
    // The end of track takes four bytes, so the data now finishes with the cut note.
    bytes.resize(bytes.size() - 4); // and no end of track
    // Byte 21 is the lowest byte of the track length and the data starts at 22. Without this
    // correction the chunk would reach past the end and the whole song would be refused. One byte
    // is enough because the track is shorter than 256 bytes.
    bytes[21] = static_cast<uint8_t>(bytes.size() - 22);
    WriteSong("1.mid", bytes);
    sound.StartMusic();
    Settle();
    ASSERT_EQ(Played(), (std::vector<std::string>{"cut"}));
    EXPECT_EQ(ended, 1);
    std::lock_guard<std::mutex> lock(log.mutex);
    const std::vector<SongEvent>& song = log.songs.at(0);
    ASSERT_EQ(song.size(), 6u); // three label bytes, the program, the key down and up
    // The note lasts kDivision ticks, one quarter note, which is 500 ms at the default tempo.
    EXPECT_EQ(song[5].timeMs, 500u);
    EXPECT_EQ(song[5].message, 0x004090u); // key 64 under running status, velocity 0
}

// Covers three ways to end without a song: no file at all, a file that does not parse, and an
// output that does not open. In none of them may a notice arrive, or a main window that restarts
// on each notice would go round without end.
TEST_F(MusicTest, NothingToPlayAnnouncesNothing)
{
    sound.StartMusic();
    Settle();
    EXPECT_TRUE(Traced("(none): FAIL no *.mid in sound\\"));

    // Twenty zero bytes are enough for the size check, so this file fails on its missing header.
    WriteSong("1.mid", std::vector<uint8_t>(20, 0));
    sound.StartMusic();
    Settle();

    // A good song is needed here, since the thread must get past parsing before a failed open can
    // be reported.
    WriteSong("2.mid", Song("two"));
    log.failOpen = true;
    sound.StartMusic();
    Settle();
    EXPECT_TRUE(Traced("FAIL midiOutOpen (no MIDI synth?)"));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(Played().empty());
}

TEST_F(MusicTest, StopEndsTheSongWithoutANotice)
{
    WriteSong("1.mid", Song("one"));
    log.holdUntilStopped = true;
    sound.StartMusic();
    // The stop has to meet a song that is really playing, not a thread still on its way there.
    ASSERT_TRUE(WaitUntil([this] { return log.playing == 1; }));
    const auto start = std::chrono::steady_clock::now();
    sound.StopMusic();
    Settle();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(ended, 0);

    // StartMusic over a playing song: the old one stops silently, the new one plays.
    sound.StartMusic();
    ASSERT_TRUE(WaitUntil([this] { return log.playing == 1; }));
    log.holdUntilStopped = false;
    sound.StartMusic();
    Settle();
    EXPECT_EQ(ended, 1);
    // Three plays in all: the one stopped by hand, the one replaced, and the one that ended by
    // itself and gave the single notice.
    EXPECT_EQ(Played().size(), 3u);
}

TEST_F(MusicTest, ShutdownWaitsForTheThreadAndForgetsThePoster)
{
    WriteSong("1.mid", Song("one"));
    log.holdUntilStopped = true;
    sound.StartMusic();
    ASSERT_TRUE(WaitUntil([this] { return log.playing == 1; }));
    // No Settle follows, because the checks below must hold as soon as this returns: nothing is
    // playing, and an idle wait of 0 ms succeeds.
    sound.ShutdownMusic();
    EXPECT_EQ(log.playing, 0);
    EXPECT_TRUE(sound.WaitMusicIdle(0));
    log.holdUntilStopped = false;
    sound.StartMusic(); // plays, but tells no one
    Settle();
    EXPECT_EQ(Played().size(), 2u);
    EXPECT_EQ(ended, 0);
}

TEST_F(MusicTest, AStopSignalLeftOverDoesNotStopTheNextSong)
{
    WriteSong("1.mid", Song("one"));
    sound.StopMusic(); // nothing plays: the signal stays set
    sound.StartMusic();
    Settle();
    // Had the old signal survived the start, FakeOutput's first stopWait(0) would have returned
    // Stopped and no notice would have come.
    EXPECT_EQ(ended, 1);
}

// A fight neither lowers nor raises the music: every call sets full volume.
TEST_F(MusicTest, FightsLeaveTheMusicAtFullVolume)
{
    WriteSong("1.mid", Song("one"));
    log.holdUntilStopped = true;
    sound.StartMusic();
    ASSERT_TRUE(WaitUntil([this] { return log.playing == 1; }));
    sound.SetMusicVolume(1);
    sound.SetMusicVolume(0);
    sound.StartMusic(); // a song that starts during a fight
    ASSERT_TRUE(WaitUntil([this] { return log.playing == 1; }));
    sound.SetMusicVolume(1);
    sound.StopMusic();
    Settle();
    sound.SetMusicVolume(1); // no song: nothing to set
    std::lock_guard<std::mutex> lock(log.mutex);
    // Five entries: one for each of the two songs started and one for each of the three calls made
    // while a song plays. The call after the stop adds none.
    EXPECT_EQ(log.volumes, std::vector<float>(5, 1.0f));
}

std::vector<uint8_t> TwoTracks(SoundWriter::Track a, SoundWriter::Track b)
{
    return SoundWriter::Midi(1, {a, b});
}

// The whole way through FluidSynth's file output: each file plays to its end (and
// is announced) or is refused with a trace; none may crash or hang the thread. A
// track that breaks off plays up to the break.
TEST_F(MusicTest, SongFilesPlayOrAreRefusedWithATrace)
{
    SoundWriter::Track notes;
    notes.Program(0, 0);
    notes.Notes(0, {60, 64}, SoundWriter::kDivision / 4, 100);
    notes.SoundOff(0);

    // Carries no notes, only two tempo changes, the second falling within the time of the other
    // track's notes.
    SoundWriter::Track tempo;
    tempo.Tempo(250000);
    tempo.Tempo(900000, SoundWriter::kDivision / 4);

    SoundWriter::Track sysex;
    sysex.SysEx({0x7E, 0x7F, 0x09, 0x01, 0xF7}); // General MIDI on
    sysex.Program(1, 40);
    sysex.Notes(1, {67}, SoundWriter::kDivision / 4, 90);
    sysex.SoundOff(1);

    // The notes come before the byte that ends the track, so this song still plays; in dataFirst
    // the break comes first and nothing is left.
    SoundWriter::Track systemCommon = notes; // a 0xF1 byte after the notes
    systemCommon.Raw({0x00, 0xF1, 0x00});
    SoundWriter::Track dataFirst; // data bytes before any status byte
    dataFirst.Raw({0x00, 60, 100});
    dataFirst.Program(0, 0);

    // Takes the song by value, so every case below starts from an undamaged plain.
    auto withBytes = [](std::vector<uint8_t> b, std::size_t at, std::initializer_list<uint8_t> bytes) {
        std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
        return b;
    };
    const std::vector<uint8_t> plain = SoundWriter::Midi(0, {notes});
    std::vector<uint8_t> cutInsideEvent = plain;
    // Six bytes are the four of the end of track and the two data bytes of the last message.
    cutInsideEvent.resize(cutInsideEvent.size() - 6); // ends after a status byte
    // The track length at offset 18 must match the shortened data, or the song would be refused
    // for data past the end instead of playing up to the cut.
    cutInsideEvent = withBytes(cutInsideEvent, 18, {0, 0, 0, static_cast<uint8_t>(cutInsideEvent.size() - 22)});
    std::vector<uint8_t> overSize = plain;
    overSize.resize(MidiSong::kMaxSize + 1, 0);

    // The plays column decides whether a notice is expected; the trace must hold the given text
    // either way.
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool plays;
        const char* trace;
    } cases[] = {
        {"runningStatus", plain, true, "OK playing"},
        {"tempoChange", TwoTracks(tempo, notes), true, "OK playing"},
        {"sysex", SoundWriter::Midi(0, {sysex}), true, "OK playing"},
        {"cutInsideEvent", cutInsideEvent, true, "OK playing"},
        {"chunkPastEnd", withBytes(plain, 18, {0, 0, 0x10, 0}), false, "track 1: data past the end"},
        {"missingTrack", withBytes(plain, 10, {0, 2}), false, "track 2: chunk head past the end"},
        {"notMTrk", withBytes(plain, 14, {'M', 'T', 'r', 'x'}), false, "not an MTrk chunk"},
        {"tracks65", withBytes(plain, 10, {0, 65}), false, "track count 65"},
        {"timeCode", withBytes(plain, 12, {0xE7, 0x28}), false, "not ticks per quarter"},
        {"headerLength5", withBytes(plain, 4, {0, 0, 0, 5}), false, "below 6"},
        {"overSize", overSize, false, "size 8388609"},
        {"thirteenBytes", std::vector<uint8_t>(plain.begin(), plain.begin() + 13), false, "size 13"},
        {"notASong", std::vector<uint8_t>(200, 'x'), false, "no MThd header"},
        {"systemCommonByte", SoundWriter::Midi(0, {systemCommon}), true, "OK playing"},
        {"dataBeforeStatus", SoundWriter::Midi(0, {dataFirst}), false, "FAIL parse/load mid: no playable event"},
    };
    // The file driver renders into a wave file, so the real synthesizer runs without a sound
    // device.
    sound.SetSongOutputFactory([this] {
        MidiPlayer::Options o;
        o.driver = "file";
        o.fileName = root + "/music-out.wav";
        return std::make_unique<MidiPlayer>(o);
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the folder so that the playlist holds this case's song alone; an earlier good
        // song would otherwise play in place of a refused one.
        std::filesystem::remove_all(root + "/sound");
        WriteSong(std::string(c.name) + ".mid", c.bytes);
        {
            // Old lines must go, since an "OK playing" from a previous case would satisfy this
            // one.
            std::lock_guard<std::mutex> lock(mutex);
            musicTraces.clear();
        }
        ended = 0;
        sound.StartMusic();
        Settle();
        EXPECT_EQ(ended, c.plays ? 1 : 0);
        EXPECT_TRUE(Traced(c.trace));
    }
}

// A parsed song through the synthesizer: it sounds, and a stop ends it within a
// wait and silences every voice.
TEST_F(MusicTest, AParsedSongSoundsAndStops)
{
    // Watches the player from inside its own wait callback and reports through two flags owned by
    // the test. Play writes through both pointers without a check, so the factory must set them
    // before it hands the player over.
    struct WatchedPlayer : MidiPlayer {
        using MidiPlayer::MidiPlayer;
        Result Play(const std::vector<SongEvent>& song, const StopWait& stopWait, std::string* error) override
        {
            // Sounding once a voice has played for about 300 ms, long enough to reach the file.
            int waits = 0;
            const Result r = MidiPlayer::Play(song, [&](int ms) {
                // Waits count only while a voice is active, and the seventh such wait sets the
                // flag. The caller's stop signal is passed on unchanged, so watching does not
                // alter when the song ends.
                if (ActiveVoices() > 0 && ++waits > 6)
                    *sounding = true;
                return stopWait(ms);
            }, error);
            *silentAfter = SoundFiles::FallsSilent(*this, 500);
            // By now the silence check has run on the music thread, so silentAfter is settled
            // before the thread becomes idle.
            return r;
        }
        std::atomic<bool>* sounding = nullptr;
        std::atomic<bool>* silentAfter = nullptr;
    };
    SoundWriter::Track organ;
    organ.Program(0, 19);
    // Longer than the five seconds WaitUntil allows, so the song cannot end by itself and hide a
    // stop that failed.
    organ.Notes(0, {48}, SoundWriter::kDivision * 40, 120); // 20 s
    WriteSong("1.mid", SoundWriter::Midi(0, {organ}));
    const std::string out = root + "/organ.wav";
    std::atomic<bool> sounding{false}, silentAfter{false};
    sound.SetSongOutputFactory([&] {
        MidiPlayer::Options o;
        o.driver = "file";
        o.fileName = out;
        auto player = std::make_unique<WatchedPlayer>(o);
        player->sounding = &sounding;
        player->silentAfter = &silentAfter;
        return player;
    });
    sound.StartMusic();
    // Stopping only after sound was heard gives the silence check and the peak check something to
    // prove.
    ASSERT_TRUE(WaitUntil([&] { return sounding.load(); }));
    const auto start = std::chrono::steady_clock::now();
    sound.StopMusic();
    ASSERT_TRUE(sound.WaitMusicIdle(5000));
    queue.RunPending();
    // The limit covers both the stop and the silence check, as the thread does both before it is
    // idle.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(silentAfter);
    // Read after the player is done with the file; a peak above 1000 shows that the note was
    // really rendered.
    EXPECT_GT(SoundFiles::Peak(out), 1000);
}

} // namespace

}  // namespace kestrin
