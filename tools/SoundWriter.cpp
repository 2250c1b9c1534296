/*
 * Builds WAV and MIDI files byte by byte in memory. Wave renders all samples first because the
 * header needs their length, then writes header and data. A Track gathers encoded events in call
 * order; Chunk wraps them, and Midi joins the chunks behind a file header. Numbers in MIDI files
 * go out big-endian, those in WAV files little-endian.
 */
#include "tools/SoundWriter.h"

std::vector<uint8_t> SoundWriter::Wave(const std::vector<Note>& notes)
{
    std::vector<int16_t> samples;
    uint32_t noise = 12345;
    for (const Note& note : notes) {
        const int count = kSampleRate * note.milliseconds / 1000;
        for (int i = 0; i < count; ++i) {
            int level;
            if (note.hertz == 0) {
                noise = noise * 1103515245u + 12345u;
                level = static_cast<int>((noise >> 16) & 0x7FFF) - 0x4000;
            } else {
                // 880 Hz gives a period of 25 samples, 12 high and 13 low. hertz may not exceed
                // kSampleRate, or the period is 0 and the modulo below divides by zero.
                const int period = kSampleRate / note.hertz;
                level = (i % period) < period / 2 ? 0x3000 : -0x3000;
            }
            // A linear fade from full level to almost nothing at the last sample. Multiplying
            // before dividing keeps the precision, and the product fits an int for notes of up to
            // five seconds.
            samples.push_back(static_cast<int16_t>(level * (count - i) / count));
        }
    }
    const uint32_t dataLength = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataLength);
    auto tag = [&](const char* text) { out.insert(out.end(), text, text + 4); };
    auto put = [&](uint32_t value, int bytes) { PutLittleEndian(out, value, bytes); };
    tag("RIFF");
    // 36 is the rest of the header: 4 bytes for "WAVE", 24 for the fmt chunk and 8 for the data
    // chunk's tag and length.
    put(36 + dataLength, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(kSampleRate, 4);
    put(kSampleRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataLength, 4);
    for (int16_t sample : samples) {
        put(static_cast<uint16_t>(sample), 2);
    }
    return out;
}

void SoundWriter::PutVarLength(std::vector<uint8_t>& out, uint32_t value)
{
    // Groups of 7 bits are collected lowest first and sent in reverse, all but the last with the
    // top bit set: 192 becomes 0x81 0x40. Four groups hold 28 bits, so values above 0x0FFFFFFF
    // lose their top bits.
    uint8_t bytes[4];
    int n = 0;
    do {
        bytes[n++] = static_cast<uint8_t>(value & 0x7F);
        value >>= 7;
    } while (value != 0 && n < 4);
    while (n-- > 0) {
        out.push_back(static_cast<uint8_t>(bytes[n] | (n > 0 ? 0x80 : 0)));
    }
}

void SoundWriter::PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void SoundWriter::PutLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

void SoundWriter::Track::Delta(uint32_t ticks)
{
    PutVarLength(bytes_, ticks);
}

void SoundWriter::Track::Tempo(uint32_t microsecondsPerQuarter, uint32_t delta)
{
    Delta(delta);
    bytes_.insert(bytes_.end(), {0xFF, 0x51, 0x03});
    PutBigEndian(bytes_, microsecondsPerQuarter, 3);
}

void SoundWriter::Track::Program(int channel, int program)
{
    Delta(0);
    bytes_.push_back(static_cast<uint8_t>(0xC0 | channel));
    bytes_.push_back(static_cast<uint8_t>(program));
}

void SoundWriter::Track::Notes(int channel, const std::vector<int>& keys, uint32_t ticks, int velocity)
{
    for (int key : keys) {
        // The status byte is written anew for each key, because a meta or system-exclusive event
        // before it ends running status.
        Delta(0);
        bytes_.push_back(static_cast<uint8_t>(0x90 | channel));
        bytes_.push_back(static_cast<uint8_t>(key));
        bytes_.push_back(static_cast<uint8_t>(velocity));
        Delta(ticks);
        bytes_.push_back(static_cast<uint8_t>(key));
        bytes_.push_back(0);
    }
}

void SoundWriter::Track::SysEx(const std::vector<uint8_t>& body)
{
    Delta(0);
    bytes_.push_back(0xF0);
    PutVarLength(bytes_, static_cast<uint32_t>(body.size()));
    // Nothing is added after body, so a closing 0xF7 has to be part of it and is counted in the
    // length.
    bytes_.insert(bytes_.end(), body.begin(), body.end());
}

void SoundWriter::Track::SoundOff(int channel, uint32_t delta)
{
    Delta(delta);
    bytes_.insert(bytes_.end(), {static_cast<uint8_t>(0xB0 | channel), 120, 0});
}

void SoundWriter::Track::Raw(std::initializer_list<uint8_t> bytes)
{
    // No delta time is added here, so an event passed in has to bring its own.
    bytes_.insert(bytes_.end(), bytes);
}

std::vector<uint8_t> SoundWriter::Track::Chunk() const
{
    std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
    // The end-of-track event goes onto a copy, so the track can still take events after a call.
    // The chunk length counts those four bytes too.
    std::vector<uint8_t> body = bytes_;
    body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
    PutBigEndian(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk.insert(chunk.end(), body.begin(), body.end());
    return chunk;
}

std::vector<uint8_t> SoundWriter::Midi(int format, const std::vector<Track>& tracks, int division)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, static_cast<uint32_t>(format), 2);
    PutBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
    PutBigEndian(out, static_cast<uint32_t>(division), 2);
    for (const Track& track : tracks) {
        const std::vector<uint8_t> chunk = track.Chunk();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}
