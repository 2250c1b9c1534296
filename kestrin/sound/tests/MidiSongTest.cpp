/*
 * Checks how MidiSong turns bytes into timed events and which songs it refuses. Chunk and File
 * assemble small songs byte by byte, With damages a copy at a fixed offset, and Check parses the
 * result and compares either the events or a part of the error text. Most tests are tables of such
 * cases run in a loop. The last one goes through files on disk and also covers the conversion to
 * song events.
 */
#include "kestrin/sound/MidiSong.h"
#include "kestrin/view/tests/ViewFixture.h"
#include "tools/SoundWriter.h"

#include <gtest/gtest.h>

#include <ostream>

namespace kestrin {

// Stands outside the unnamed namespace, as does the stream operator, so that vector comparison and
// GoogleTest's printing can find both by argument-dependent lookup.
bool operator==(const MidiEvent& a, const MidiEvent& b)
{
    return a.time == b.time && a.message == b.message && a.tempo == b.tempo;
}

std::ostream& operator<<(std::ostream& out, const MidiEvent& e)
{
    // The stream goes back to decimal after the message, or the tempo and later numbers would
    // print in hexadecimal.
    return out << "{" << e.time << " ms, 0x" << std::hex << e.message << std::dec << ", " << e.tempo << "}";
}

namespace {

using Bytes = std::vector<uint8_t>;

// A chunk of exactly these bytes: no end of track is added.
Bytes Chunk(std::initializer_list<uint8_t> body)
{
    Bytes out = {'M', 'T', 'r', 'k'};
    SoundWriter::PutBigEndian(out, static_cast<uint32_t>(body.size()), 4);
    out.insert(out.end(), body);
    return out;
}

// Always writes format 1 and takes the track count from the number of chunks. Header bytes beyond
// the usual six are zeros: a length of 8 gives a header of 16 bytes in all. Tests that need a
// wrong count or length patch it afterwards with With.
Bytes File(std::vector<Bytes> chunks, uint32_t division = 96, uint32_t headerLength = 6)
{
    Bytes out = {'M', 'T', 'h', 'd'};
    SoundWriter::PutBigEndian(out, headerLength, 4);
    SoundWriter::PutBigEndian(out, 1, 2);
    SoundWriter::PutBigEndian(out, static_cast<uint32_t>(chunks.size()), 2);
    SoundWriter::PutBigEndian(out, division, 2);
    out.resize(8 + headerLength, 0);
    for (const Bytes& c : chunks)
        out.insert(out.end(), c.begin(), c.end());
    return out;
}

// Works on its own copy, so kPlain and other shared songs stay as they are. The new bytes
// overwrite and never extend, so they must fit inside the song.
Bytes With(Bytes b, std::size_t at, std::initializer_list<uint8_t> bytes)
{
    std::copy(bytes.begin(), bytes.end(), b.begin() + static_cast<std::ptrdiff_t>(at));
    return b;
}

// Packs the message with the status in the lowest byte and the data bytes above it: 0x90, 0x3C,
// 0x64 becomes 0x643C90. The tempo stays 0, as expected of every event that Parse returns here.
MidiEvent E(uint32_t ms, int status, int data1, int data2 = 0)
{
    return {ms, static_cast<uint32_t>(status | data1 << 8 | data2 << 16), 0};
}

struct Case {
    const char* name;
    Bytes bytes;
    std::vector<MidiEvent> events; // empty: refused
    const char* error = "";
};

// Parse gets a vector that already holds an event, so leftovers would show up in the comparison.
// An empty expected list stands for refusal, and then the error must contain the case's text.
void Check(const Case& c)
{
    SCOPED_TRACE(c.name);
    std::vector<MidiEvent> events = {E(1, 0x90, 1, 1)}; // emptied first
    std::string error;
    const bool parsed = MidiSong::Parse(c.bytes, events, &error);
    EXPECT_EQ(parsed, !c.events.empty()) << error;
    if (parsed)
        EXPECT_EQ(events, c.events);
    else
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
}

// A program change and the end of the track, at 96 ticks per quarter note.
const Bytes kPlain = File({Chunk({0x00, 0xC0, 0x05, 0x00, 0xFF, 0x2F, 0x00})});

// Times follow from ticks * tempo / division, in microseconds. At 96 ticks per quarter and the
// default tempo, a delta of 0x10 is 16 ticks or 83.33 ms, so the running status case expects 83,
// then 167 for 32 ticks and 250 for 48.
TEST(MidiSongTest, EventsAndTheirTimes)
{
    // In the tempo change case, 96 ticks at 250,000 take 250 ms and the next 48 ticks at 1,000,000
    // take 500 ms, which puts the last event at 750. In the rounding case the second event falls
    // on 333; adding up rounded steps of 167 would give 334.
    const Case cases[] = {
        {"default tempo: a quarter note is 500 ms",
         File({Chunk({0x00, 0xC0, 0x05, 0x60, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x2F, 0x00})}),
         {E(0, 0xC0, 5), E(500, 0x90, 0x3C, 0x64)}},
        {"tempo changes apply from their tick on",
         File({Chunk({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, // 250,000
                      0x00, 0x90, 0x3C, 0x64, 0x60, 0x80, 0x3C, 0x00,
                      0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, // 1,000,000 at tick 96
                      0x30, 0x90, 0x3E, 0x64})}),
         {E(0, 0x90, 0x3C, 0x64), E(250, 0x80, 0x3C), E(750, 0x90, 0x3E, 0x64)}},
        {"a tempo in its own track times the other tracks",
         File({Chunk({0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}), Chunk({0x60, 0x90, 0x3C, 0x64})}),
         {E(250, 0x90, 0x3C, 0x64)}},
        // 166.67 and 333.33 ms: rounded from a running total, not step by step.
        {"times round from the running total",
         File({Chunk({0x01, 0xC0, 0x01, 0x01, 0xC0, 0x02, 0x01, 0xC0, 0x03})}, 3),
         {E(167, 0xC0, 1), E(333, 0xC0, 2), E(500, 0xC0, 3)}},
        {"running status for two and for one data byte",
         File({Chunk({0x00, 0x90, 0x3C, 0x64, 0x10, 0x3E, 0x64, 0x10, 0x3C, 0x00, 0x00, 0xC1, 0x07, 0x10, 0x08,
                      0x00, 0xD2, 0x40, 0x00, 0x41, 0x00, 0xE3, 0x00, 0x40, 0x00, 0x7F, 0x7F})}),
         {E(0, 0x90, 0x3C, 0x64), E(83, 0x90, 0x3E, 0x64), E(167, 0x90, 0x3C), E(167, 0xC1, 7), E(250, 0xC1, 8),
          E(250, 0xD2, 0x40), E(250, 0xD2, 0x41), E(250, 0xE3, 0, 0x40), E(250, 0xE3, 0x7F, 0x7F)}},
        {"system exclusive is skipped and keeps the running status",
         File({Chunk({0x00, 0x90, 0x3C, 0x64, 0x00, 0xF0, 0x03, 0x7E, 0x7F, 0xF7, 0x00, 0xF7, 0x02, 0x01, 0x02,
                      0x10, 0x3E, 0x64})}),
         {E(0, 0x90, 0x3C, 0x64), E(83, 0x90, 0x3E, 0x64)}},
        {"other meta events, a tempo of length 4 and a tempo of 0 are skipped",
         File({Chunk({0x00, 0x90, 0x3C, 0x64, 0x00, 0xFF, 0x01, 0x03, 'a', 'b', 'c',
                      0x00, 0xFF, 0x51, 0x04, 0x00, 0x00, 0x00, 0x01, 0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00,
                      0x60, 0x3E, 0x64})}),
         {E(0, 0x90, 0x3C, 0x64), E(500, 0x90, 0x3E, 0x64)}},
        {"a four-byte delta time",
         File({Chunk({0x81, 0x80, 0x80, 0x00, 0xC0, 0x01})}, 0x4000),
         {E(64000, 0xC0, 1)}}, // 2^21 ticks at 16384 per quarter: 128 quarters
        {"the tracks merge by tick, ties in track order then file order",
         File({Chunk({0x00, 0xC0, 0x01, 0x00, 0xC0, 0x09, 0x60, 0xC0, 0x02}),
               Chunk({0x00, 0xC1, 0x01, 0x30, 0xC1, 0x02, 0x30, 0xC1, 0x03})}),
         {E(0, 0xC0, 1), E(0, 0xC0, 9), E(0, 0xC1, 1), E(250, 0xC1, 2), E(500, 0xC0, 2), E(500, 0xC1, 3)}},
        {"a longer header", File({Chunk({0x00, 0xC0, 0x05})}, 96, 8), {E(0, 0xC0, 5)}},
    };
    for (const Case& c : cases)
        Check(c);
    // The header declares one track, so reading must stop after it. Taken as a chunk, the added
    // bytes would claim a length far past the end.
    Bytes trailing = kPlain;
    trailing.insert(trailing.end(), {'j', 'u', 'n', 'k', 0xFF, 0xFF, 0xFF, 0xFF});
    Check({"bytes after the last track", trailing, {E(0, 0xC0, 5)}});
}

// Where a track stops without error: the events before the stop play, the
// other tracks are read on.
TEST(MidiSongTest, ATrackEndsAtWhatItCannotRead)
{
    // Uses channel 1, so its event can be told from those of the broken track in front of it.
    const Bytes rest = Chunk({0x00, 0xC1, 0x06});
    // Each track begins with the same program change, which must survive. Where a further 0xC0
    // 0x07 follows the stop, it must not turn up among the events.
    const struct {
        const char* name;
        Bytes track;
    } stops[] = {
        {"end of track", Chunk({0x00, 0xC0, 0x05, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0xC0, 0x07})},
        {"cut inside a note", Chunk({0x00, 0xC0, 0x05, 0x00, 0x90, 0x3C})},
        {"cut after a status byte", Chunk({0x00, 0xC0, 0x05, 0x00, 0x90})},
        {"cut inside a meta event", Chunk({0x00, 0xC0, 0x05, 0x00, 0xFF, 0x01, 0x10, 'a'})},
        {"cut before a meta type", Chunk({0x00, 0xC0, 0x05, 0x00, 0xFF})},
        {"cut inside system exclusive", Chunk({0x00, 0xC0, 0x05, 0x00, 0xF0, 0x10, 0x01})},
        {"a delta time that runs to the end", Chunk({0x00, 0xC0, 0x05, 0x81, 0x80})},
        {"a whole delta time at the end", Chunk({0x00, 0xC0, 0x05, 0x10})},
        {"system common byte 0xF1", Chunk({0x00, 0xC0, 0x05, 0x00, 0xF1, 0x00, 0x00, 0xC0, 0x07})},
        {"real-time byte 0xF8", Chunk({0x00, 0xC0, 0x05, 0x00, 0xF8, 0x00, 0xC0, 0x07})},
        {"byte 0xFE", Chunk({0x00, 0xC0, 0x05, 0x00, 0xFE, 0x00, 0xC0, 0x07})},
    };
    for (const auto& s : stops) {
        // First alone, then with a sound track behind it, to show that a stop ends one track and
        // not the song.
        Check({s.name, File({s.track}), {E(0, 0xC0, 5)}});
        Check({s.name, File({s.track, rest}), {E(0, 0xC0, 5), E(0, 0xC1, 6)}});
    }
    // The break comes before the first event here, so the valid program change behind it is lost
    // as well. Alone, such a track leaves nothing to play and the song is refused.
    const Bytes dataFirst = Chunk({0x00, 0x3C, 0x64, 0x00, 0xC0, 0x05});
    Check({"data bytes before any status byte", File({dataFirst}), {}, "no playable event"});
    Check({"data bytes before any status byte, another track", File({dataFirst, rest}), {E(0, 0xC1, 6)}});
}

// Most cases patch one header field: the header length at offset 4, the track count at 10, the
// division at 12. Errors about tracks count from 1.
TEST(MidiSongTest, DamagedSongsAreRefused)
{
    const Bytes good = Chunk({0x00, 0xC0, 0x05});
    const Bytes twoTracks = File({good, good});
    // Each chunk is 8 bytes of head and 3 of data, so the second starts at 25. Cutting 6 bytes off
    // the song leaves 5 of its head, and a length of 4 claims one byte more than there is.
    const std::size_t second = 14 + good.size(); // where the second chunk starts
    // A bare header whose count is raised to 1 afterwards, since File would write 0 for an empty
    // list.
    Bytes fourteen = File({});
    fourteen = With(fourteen, 10, {0, 1});
    const Case cases[] = {
        {"no MThd", With(kPlain, 0, {'R', 'I', 'F', 'F'}), {}, "no MThd header"},
        {"header length 5", With(kPlain, 4, {0, 0, 0, 5}), {}, "below 6"},
        {"header longer than the file", With(kPlain, 4, {0xFF, 0xFF, 0xFF, 0xFF}), {}, "chunk head past the end"},
        {"no tracks", With(kPlain, 10, {0, 0}), {}, "track count 0"},
        {"65 tracks", With(kPlain, 10, {0, 65}), {}, "track count 65"},
        {"division 0", With(kPlain, 12, {0, 0}), {}, "division 0"},
        {"time-code division", With(kPlain, 12, {0xE7, 0x28}), {}, "not ticks per quarter"},
        {"a declared track missing", With(kPlain, 10, {0, 2}), {}, "track 2: chunk head past the end"},
        {"a chunk head cut short", Bytes(twoTracks.begin(), twoTracks.end() - 6), {}, "track 2: chunk head past"},
        {"a second chunk not MTrk", With(twoTracks, second, {'M', 'T', 'r', 'x'}), {}, "track 2: not an MTrk"},
        {"a chunk's data past the end", With(twoTracks, second + 4, {0, 0, 0, 4}), {}, "track 2: data past the end"},
        {"only a tempo", File({Chunk({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20})}), {}, "no playable event"},
        {"only the end of track", File({Chunk({0x00, 0xFF, 0x2F, 0x00})}), {}, "no playable event"},
        {"13 bytes", Bytes(kPlain.begin(), kPlain.begin() + 13), {}, "size 13"},
        {"14 bytes, no room for a chunk", fourteen, {}, "track 1: chunk head past the end"},
    };
    // Exactly kMinSize, so the size check lets it through and the missing chunk is what gets
    // reported.
    ASSERT_EQ(fourteen.size(), 14u);
    for (const Case& c : cases)
        Check(c);
    // The limit itself is still accepted, and the zeros behind the track are ignored like other
    // trailing bytes. One byte more is refused.
    Bytes largest = kPlain;
    largest.resize(MidiSong::kMaxSize, 0);
    Check({"8 MiB", largest, {E(0, 0xC0, 5)}});
    largest.push_back(0);
    Check({"8 MiB and a byte", largest, {}, "size 8388609"});
}

class MidiSongFileTest : public ViewFixture {};

TEST_F(MidiSongFileTest, TheFileIsReadWhole)
{
    std::string text(kPlain.begin(), kPlain.end());
    WriteFile("song.mid", text);
    WriteFile("short.mid", text.substr(0, 13));
    // Grows the same valid song to one byte over the limit, so that only its size can be the
    // reason for refusal.
    text.resize(MidiSong::kMaxSize + 1, 0);
    WriteFile("large.mid", text);
    std::vector<MidiEvent> events;
    std::string error;
    EXPECT_TRUE(MidiSong::ParseMidiFile(root + "/song.mid", events, &error)) << error;
    EXPECT_EQ(events, (std::vector<MidiEvent>{E(0, 0xC0, 5)}));
    EXPECT_EQ(MidiSong::ToSongEvents({E(7, 0x90, 60, 1)}).at(0).message, 0x013C90u);
    const struct {
        const char* file;
        const char* error;
    } refused[] = {{"missing.mid", "cannot open"}, {"short.mid", "size 13"}, {"large.mid", "size 8388609"}};
    // On the first round events still holds the note of song.mid, so the emptiness check shows
    // that a failed open clears the list too.
    for (const auto& r : refused) {
        SCOPED_TRACE(r.file);
        EXPECT_FALSE(MidiSong::ParseMidiFile(root + "/" + r.file, events, &error));
        EXPECT_TRUE(events.empty());
        EXPECT_NE(error.find(r.error), std::string::npos) << error;
    }
}

} // namespace

}  // namespace kestrin
