/*
 * Turns the bytes of a standard MIDI file into one list of channel messages timed in milliseconds.
 * ParseMidiFile checks the size, loads the file and hands it to Parse, which checks the header,
 * lets ReadTrack collect each track's events by tick, merges them by sorting and converts ticks to
 * time with the tempo in force. ToSongEvents then reduces the list to what the player takes. When
 * parsing fails, the event list is left empty and the reason goes to the error string, if one was
 * given.
 */
#include "kestrin/sound/MidiSong.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>

namespace kestrin {

namespace {

bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// Checked before a file is read, so a huge one is never loaded.
bool SizeAllowed(uint64_t size, std::string* error)
{
    // Both bounds are included. The lower one covers the 8-byte chunk head and 6 header bytes, so
    // Parse can read offsets 0 to 13 without further checks.
    if (size >= static_cast<uint64_t>(MidiSong::kMinSize) && size <= static_cast<uint64_t>(MidiSong::kMaxSize))
        return true;
    return Fail(error, "size " + std::to_string(size) + " outside 14 to 8388608 bytes");
}

// Does no bounds check: the caller makes sure that all bytes are there, and width is at most 4.
// The bytes 01 E0 give 480.
uint32_t BigEndian(const std::vector<uint8_t>& b, std::size_t at, int width)
{
    uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = value << 8 | b[at + i];
    return value;
}

// Up to four bytes of seven bits, most significant first; stops at the end.
uint32_t VarLength(const std::vector<uint8_t>& b, std::size_t& at, std::size_t end)
{
    // The high bit says that another byte follows: 83 60 gives 3 * 128 + 96 = 480. A fourth byte
    // ends the number even if its high bit is set.
    uint32_t value = 0;
    for (int i = 0; i < 4 && at < end; ++i) {
        const uint8_t c = b[at++];
        value = value << 7 | (c & 0x7F);
        if ((c & 0x80) == 0)
            break;
    }
    return value;
}

int DataBytes(uint8_t status)
{
    if (status >= 0xF0)
        return -1; // system messages end the track
    // Program change (C0) and channel pressure (D0) carry one data byte, the other channel
    // messages two.
    return status >= 0xC0 && status < 0xE0 ? 1 : 2;
}

// One track's events with their ticks. The track ends without error at its end,
// at end of track, or at the first byte that cannot be read as an event.
void ReadTrack(const std::vector<uint8_t>& b, std::size_t at, std::size_t end, std::vector<MidiEvent>& out)
{
    uint32_t tick = 0;
    // The last status byte seen; 0 means none yet, so a data byte at that point ends the track.
    uint8_t running = 0;
    while (at < end) {
        tick += VarLength(b, at, end);
        if (at >= end)
            return;
        const uint8_t first = b[at];
        if (first == 0xFF) {
            if (++at >= end)
                return;
            const uint8_t type = b[at++];
            const uint32_t length = VarLength(b, at, end);
            // at never passes end, so this subtraction can't wrap, and a length reaching beyond
            // the track is caught before any skip.
            if (length > end - at)
                return;
            if (type == 0x2F)
                return;
            // The bytes 07 A1 20 are 500000 microseconds per quarter note. Message 0 marks the
            // entry as a tempo change; a channel message has a status of at least 0x80 and can't
            // be mistaken for one.
            if (type == 0x51 && length == 3)
                out.push_back({tick, 0, BigEndian(b, at, 3)});
            at += length;
            continue;
        }
        if (first == 0xF0 || first == 0xF7) {
            ++at;
            const uint32_t length = VarLength(b, at, end);
            if (length > end - at)
                return;
            at += length;
            continue;
        }
        // A byte without the high bit is left in place: it is the first data byte of an event that
        // reuses the previous status.
        if (first & 0x80) {
            running = first;
            ++at;
        } else if (running == 0) {
            return;
        }
        const int count = DataBytes(running);
        if (count < 0 || static_cast<std::size_t>(count) > end - at)
            return;
        const uint32_t data1 = b[at];
        const uint32_t data2 = count == 2 ? b[at + 1] : 0;
        at += static_cast<std::size_t>(count);
        // The bytes 90 3C 64 become 0x643C90.
        out.push_back({tick, running | data1 << 8 | data2 << 16, 0});
    }
}

uint32_t RoundedMilliseconds(double total)
{
    const double ms = std::floor(total + 0.5);
    // Clamped first, because converting a double beyond the range of uint32_t is undefined.
    return ms >= static_cast<double>(std::numeric_limits<uint32_t>::max()) ? std::numeric_limits<uint32_t>::max()
                                                                          : static_cast<uint32_t>(ms);
}

} // namespace

bool MidiSong::ParseMidiFile(const std::string& path, std::vector<MidiEvent>& events, std::string* error)
{
    events.clear();
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Fail(error, "cannot open");
    if (!SizeAllowed(size, error))
        return false;
    // Closes the file on every return below.
    std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file)
        return Fail(error, "cannot open");
    std::vector<uint8_t> data(static_cast<std::size_t>(size));
    if (std::fread(data.data(), 1, data.size(), file.get()) != data.size())
        return Fail(error, "short read");
    return Parse(data, events, error);
}

bool MidiSong::Parse(const std::vector<uint8_t>& b, std::vector<MidiEvent>& events, std::string* error)
{
    events.clear();
    const uint64_t size = b.size();
    if (!SizeAllowed(size, error))
        return false;
    if (std::memcmp(b.data(), "MThd", 4) != 0)
        return Fail(error, "no MThd header");
    const uint32_t headerLength = BigEndian(b, 4, 4);
    if (headerLength < 6)
        return Fail(error, "header length " + std::to_string(headerLength) + " below 6");
    const uint32_t tracks = BigEndian(b, 10, 2);
    if (tracks < 1 || tracks > static_cast<uint32_t>(kMaxTracks))
        return Fail(error, "track count " + std::to_string(tracks) + " outside 1 to 64");
    const uint32_t division = BigEndian(b, 12, 2);
    // The high bit marks time-code based timing, which the formula below can't handle; zero would
    // be a divisor there.
    if (division == 0 || (division & 0x8000) != 0)
        return Fail(error, "division " + std::to_string(division) + " is not ticks per quarter note");

    std::vector<MidiEvent> ticked;
    // 64-bit offsets keep a chunk length near 4 GiB from wrapping round and passing the end
    // checks. Header bytes beyond the usual six are skipped.
    uint64_t at = 8 + static_cast<uint64_t>(headerLength);
    for (uint32_t t = 0; t < tracks; ++t) {
        const std::string which = "track " + std::to_string(t + 1);
        if (at + 8 > size)
            return Fail(error, which + ": chunk head past the end");
        if (std::memcmp(b.data() + at, "MTrk", 4) != 0)
            return Fail(error, which + ": not an MTrk chunk");
        const uint64_t end = at + 8 + BigEndian(b, static_cast<std::size_t>(at) + 4, 4);
        if (end > size)
            return Fail(error, which + ": data past the end");
        ReadTrack(b, static_cast<std::size_t>(at) + 8, static_cast<std::size_t>(end), ticked);
        at = end;
    }
    // Events of one tick keep the order of their tracks and, within a track, of the file.
    std::stable_sort(ticked.begin(), ticked.end(),
                     [](const MidiEvent& x, const MidiEvent& y) { return x.time < y.time; });

    double total = 0.0;
    uint32_t tempo = kDefaultTempo;
    uint32_t previous = 0;
    for (const MidiEvent& e : ticked) {
        // The ticks since the previous event are charged at the old tempo, before a change takes
        // effect. With division 480 and tempo 500000, 480 ticks add 500 ms. The total stays a
        // double and only each event's own time is rounded, so rounding errors don't add up over a
        // song.
        total += static_cast<double>(e.time - previous) * tempo / (division * 1000.0);
        previous = e.time;
        if (e.message == 0) {
            // A tempo of zero is ignored, since it would stop time for everything after it.
            if (e.tempo != 0)
                tempo = e.tempo;
            continue;
        }
        events.push_back({RoundedMilliseconds(total), e.message, 0});
    }
    // Tempo changes alone don't make a song, so success means at least one event.
    if (events.empty())
        return Fail(error, "no playable event");
    return true;
}

std::vector<SongEvent> MidiSong::ToSongEvents(const std::vector<MidiEvent>& events)
{
    std::vector<SongEvent> song;
    song.reserve(events.size());
    for (const MidiEvent& e : events)
        song.push_back({e.time, e.message});
    return song;
}

}  // namespace kestrin
