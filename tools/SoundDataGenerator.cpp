/*
 * Builds short effect WAVs and three small MIDI songs from note lists held in the code, and
 * appends them to the caller's list without touching earlier entries.
 */
#include "tools/SoundDataGenerator.h"

#include "tools/SoundWriter.h"

#include <string>

namespace {

using File = GameDataGenerator::File;
using Packing = PackWriter::Packing;
using Track = SoundWriter::Track;
constexpr int kDivision = SoundWriter::kDivision;

} // namespace

void SoundDataGenerator::Add(std::vector<File>& files)
{
    const struct {
        const char* name;
        std::vector<SoundWriter::Note> notes;
    } effects[] = {
        {"Message.wav", {{880, 120}, {1320, 160}}},
        {"MsgSent.wav", {{660, 120}}},
        {"sfx_click.wav", {{1500, 40}}},
        {"sfx_map.wav", {{440, 250}}},
        {"sfx_hit.wav", {{0, 120}}},
        {"sfx_level.wav", {{523, 100}, {659, 100}, {784, 100}, {1047, 200}}},
    };
    for (const auto& effect : effects) {
        files.push_back({effect.name, SoundWriter::Wave(effect.notes), Packing::Stored});
    }

    Track town;
    // Tempo is in microseconds per quarter note: 500000 is 120 beats a minute, so a town note
    // lasts half a second.
    town.Tempo(500000);
    town.Program(0, 0);
    town.Notes(0, {60, 64, 67, 72, 67, 64, 60}, kDivision, 90);
    files.push_back({"sound\\1 town.mid", SoundWriter::Midi(0, {town}), Packing::Stored});

    Track fight;
    fight.Tempo(350000);
    fight.Program(0, 48);
    fight.Notes(0, {57, 57, 60, 57, 62, 60, 57, 55}, kDivision / 2, 110);
    files.push_back({"sound\\2 fight.mid", SoundWriter::Midi(0, {fight}), Packing::Stored});

    // A format 1 file plays its tracks together, so the tempo set here governs melody and bass.
    // Six quarter notes against three half notes make both parts 576 ticks long.
    Track tempo;
    tempo.Tempo(600000);
    Track melody;
    melody.Program(0, 73);
    melody.Notes(0, {69, 72, 74, 76, 74, 72}, kDivision, 80);
    Track bass;
    bass.Program(1, 32);
    bass.Notes(1, {45, 43, 41}, kDivision * 2, 70);
    files.push_back({"sound\\10 road.mid", SoundWriter::Midi(1, {tempo, melody, bass}), Packing::Stored});
}
