#include "tools/SoundDataGenerator.h"

#include <string>

namespace {

using File = GameDataGenerator::File;
using Packing = PackWriter::Packing;

struct Note {
    int hertz; // 0: noise
    int milliseconds;
};

// Integer square waves and noise with a linear fade, so the bytes do not
// depend on the maths library.
std::vector<uint8_t> Wave(const std::vector<Note>& notes)
{
    std::vector<int16_t> samples;
    uint32_t noise = 12345;
    for (const Note& note : notes) {
        const int count = SoundDataGenerator::kSampleRate * note.milliseconds / 1000;
        for (int i = 0; i < count; ++i) {
            int level;
            if (note.hertz == 0) {
                noise = noise * 1103515245u + 12345u;
                level = static_cast<int>((noise >> 16) & 0x7FFF) - 0x4000;
            } else {
                const int period = SoundDataGenerator::kSampleRate / note.hertz;
                level = (i % period) < period / 2 ? 0x3000 : -0x3000;
            }
            samples.push_back(static_cast<int16_t>(level * (count - i) / count));
        }
    }
    const uint32_t dataLength = static_cast<uint32_t>(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataLength);
    auto tag = [&](const char* text) {
        for (int i = 0; i < 4; ++i) {
            out.push_back(static_cast<uint8_t>(text[i]));
        }
    };
    auto put = [&](uint32_t value, int bytes) { GameDataGenerator::PutLe(out, value, bytes); };
    tag("RIFF");
    put(36 + dataLength, 4);
    tag("WAVE");
    tag("fmt ");
    put(16, 4);
    put(1, 2); // PCM
    put(1, 2); // mono
    put(SoundDataGenerator::kSampleRate, 4);
    put(SoundDataGenerator::kSampleRate * 2, 4);
    put(2, 2);
    put(16, 2);
    tag("data");
    put(dataLength, 4);
    for (int16_t sample : samples) {
        put(static_cast<uint16_t>(sample), 2);
    }
    return out;
}

void PutVarLength(std::vector<uint8_t>& out, uint32_t value)
{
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

void PutBigEndian(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

class Track {
public:
    void Tempo(uint32_t microsecondsPerQuarter)
    {
        Delta(0);
        bytes_.insert(bytes_.end(), {0xFF, 0x51, 0x03});
        PutBigEndian(bytes_, microsecondsPerQuarter, 3);
    }
    void Program(int channel, int program)
    {
        Delta(0);
        bytes_.push_back(static_cast<uint8_t>(0xC0 | channel));
        bytes_.push_back(static_cast<uint8_t>(program));
    }
    // Note off as a note on with velocity 0 under running status.
    void Notes(int channel, const std::vector<int>& keys, uint32_t ticks, int velocity)
    {
        for (int key : keys) {
            Delta(0);
            bytes_.push_back(static_cast<uint8_t>(0x90 | channel));
            bytes_.push_back(static_cast<uint8_t>(key));
            bytes_.push_back(static_cast<uint8_t>(velocity));
            Delta(ticks);
            bytes_.push_back(static_cast<uint8_t>(key));
            bytes_.push_back(0);
        }
    }
    std::vector<uint8_t> Chunk() const
    {
        std::vector<uint8_t> chunk = {'M', 'T', 'r', 'k'};
        std::vector<uint8_t> body = bytes_;
        body.insert(body.end(), {0x00, 0xFF, 0x2F, 0x00});
        PutBigEndian(chunk, static_cast<uint32_t>(body.size()), 4);
        chunk.insert(chunk.end(), body.begin(), body.end());
        return chunk;
    }

private:
    void Delta(uint32_t ticks) { PutVarLength(bytes_, ticks); }
    std::vector<uint8_t> bytes_;
};

constexpr int kDivision = 96;

std::vector<uint8_t> Midi(int format, const std::vector<Track>& tracks)
{
    std::vector<uint8_t> out = {'M', 'T', 'h', 'd'};
    PutBigEndian(out, 6, 4);
    PutBigEndian(out, static_cast<uint32_t>(format), 2);
    PutBigEndian(out, static_cast<uint32_t>(tracks.size()), 2);
    PutBigEndian(out, kDivision, 2);
    for (const Track& track : tracks) {
        const std::vector<uint8_t> chunk = track.Chunk();
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    return out;
}

} // namespace

void SoundDataGenerator::Add(std::vector<File>& files)
{
    const struct {
        const char* name;
        std::vector<Note> notes;
    } effects[] = {
        {"Message.wav", {{880, 120}, {1320, 160}}},
        {"MsgSent.wav", {{660, 120}}},
        {"sfx_click.wav", {{1500, 40}}},
        {"sfx_map.wav", {{440, 250}}},
        {"sfx_hit.wav", {{0, 120}}},
        {"sfx_level.wav", {{523, 100}, {659, 100}, {784, 100}, {1047, 200}}},
    };
    for (const auto& effect : effects) {
        files.push_back({effect.name, Wave(effect.notes), Packing::Stored});
    }

    Track town;
    town.Tempo(500000);
    town.Program(0, 0);
    town.Notes(0, {60, 64, 67, 72, 67, 64, 60}, kDivision, 90);
    files.push_back({"sound\\1 town.mid", Midi(0, {town}), Packing::Stored});

    Track fight;
    fight.Tempo(350000);
    fight.Program(0, 48);
    fight.Notes(0, {57, 57, 60, 57, 62, 60, 57, 55}, kDivision / 2, 110);
    files.push_back({"sound\\2 fight.mid", Midi(0, {fight}), Packing::Stored});

    Track tempo;
    tempo.Tempo(600000);
    Track melody;
    melody.Program(0, 73);
    melody.Notes(0, {69, 72, 74, 76, 74, 72}, kDivision, 80);
    Track bass;
    bass.Program(1, 32);
    bass.Notes(1, {45, 43, 41}, kDivision * 2, 70);
    files.push_back({"sound\\10 road.mid", Midi(1, {tempo, melody, bass}), Packing::Stored});
}
