/*
 * Draws the fight pictures and writes the tables that describe them, appending the results to the
 * caller's list of files. Fighters come first, then two backgrounds for each map, then the ground
 * objects. Sheet sizes, frame numbers and table rows are worked out from the same constant arrays,
 * so a change there reaches picture and table together. A PNG that cannot be encoded ends the run
 * with false, and what was appended before it stays in the list.
 */
#include "tools/FightDataGenerator.h"

namespace {

using File = GameDataGenerator::File;
using Packing = PackWriter::Packing;

struct Section {
    const char* key;
    // Frames in one direction; a section takes framesPerCycle * directions frames on the sheet.
    int framesPerCycle;
    int ticksPerFrame;
    int directions; // frames kept for each direction
    uint32_t colour;
};

// In the order of fight.txt; defense and attack come in two directions.
constexpr Section kSections[] = {
    {"defense", 2, 6, 2, 0xFF2E6FD8u},
    {"attack", 3, 4, 2, 0xFFD83A2Eu},
    {"magic", 2, 5, 2, 0xFF9040D0u},
    {"faint", 1, 10, 2, 0xFF8C8C8Cu},
};

struct Fighter {
    const char* path; // GBK
    uint32_t outline;
};

constexpr Fighter kFighters[] = {{"fighter", 0xFFFFFFFFu}, {"侠客", 0xFF000000u}};

struct GroundSprite {
    int id;
    const char* path;
    // Used for the sheet width, the .ini header and the table row, which therefore agree.
    int frames;
    int delay;
    uint32_t colour;
};

constexpr GroundSprite kGroundSprites[] = {{1, "flag", 4, 6, 0xFFE8D020u}, {2, "dust", 3, 8, 0xFFC0A080u}};

bool AddFighters(std::vector<File>& files, std::string* error)
{
    std::string list = "nums " + std::to_string(std::size(kFighters)) + "\r\n";
    int id = 0;
    for (const Fighter& fighter : kFighters) {
        list += "id " + std::to_string(id) + "\r\npath " + fighter.path + "\r\n";
        const std::string folder = std::string("GameData\\Fight\\") + fighter.path + "\\";
        int frames = 0;
        for (const Section& section : kSections) {
            // Adds up to 4 + 6 + 4 + 2 = 16 frames, which makes the sheet 16 * 48 = 768 pixels
            // wide.
            frames += section.framesPerCycle * section.directions;
        }
        PixelImage sheet(frames * FightDataGenerator::kFighterWidth, FightDataGenerator::kFighterHeight,
                         GameDataGenerator::kSheetKey);
        std::string table;
        int first = 0;
        for (const Section& section : kSections) {
            // The row holds the section's first frame, frames per direction and ticks per frame;
            // attack becomes "attack 4 3 4 0". The frames of the second direction follow directly,
            // so they start at first + framesPerCycle.
            table += std::string(section.key) + " " + std::to_string(first) + " " +
                     std::to_string(section.framesPerCycle) + " " + std::to_string(section.ticksPerFrame) + " 0\r\n";
            for (int d = 0; d < section.directions; ++d) {
                for (int step = 0; step < section.framesPerCycle; ++step) {
                    // For attack, which starts at 4, direction 1 and step 2 give 4 + 1 * 3 + 2 =
                    // 9.
                    const int frame = first + d * section.framesPerCycle + step;
                    // Direction 0 faces right, 1 left.
                    GameDataGenerator::DrawFigureFrame(sheet, frame, FightDataGenerator::kFighterWidth,
                                                       FightDataGenerator::kFighterHeight,
                                                       PixelImage::Mix(section.colour, 0xFFFFFFFFu, step * 25),
                                                       fighter.outline, d == 0 ? 1 : 3, "F" + std::to_string(id));
                }
            }
            // Moves on only after the row and the frames are done, as both use the old value; the
            // sections start at 0, 4, 10 and 14.
            first += section.framesPerCycle * section.directions;
        }
        files.push_back({folder + "fight.txt", GameDataGenerator::Bytes(table), Packing::Auto});
        GameDataGenerator::AddSheetHeader(files, folder + "fight.ini", frames, FightDataGenerator::kFighterWidth,
                                          FightDataGenerator::kFighterHeight);
        if (!GameDataGenerator::AddPng(files, folder + "fight.png", sheet, PngWriter::Format::Rgb, Packing::Auto,
                                       error)) {
            return false;
        }
        ++id;
    }
    // The list goes in last, after the files of each fighter it names.
    files.push_back({"GameData\\Fight\\Model.txt", GameDataGenerator::Bytes(list), Packing::Auto});
    return true;
}

bool AddBackgrounds(std::vector<File>& files, const std::vector<std::string>& mapNames, std::string* error)
{
    uint32_t tint = 0xFF506040u;
    // Every fight room is entered as the map "city".
    std::vector<std::string> maps = mapNames;
    maps.push_back("city");
    for (const std::string& map : maps) {
        for (int n = 0; n < 2; ++n) {
            PixelImage background(384, 320);
            for (int y = 0; y < 320; ++y) {
                // The mix weight falls from 60 at the top to 1 at row 159, then rises from 0 at
                // row 160 to 39 at the bottom. The tint is thus strongest around the middle, with
                // a sky colour above and an earth colour below.
                background.FillRect(0, y, 384, 1, PixelImage::Mix(tint, y < 160 ? 0xFF80A0E0u : 0xFF403020u,
                                                                  y < 160 ? 60 - y * 60 / 160 : (y - 160) * 40 / 160));
            }
            const std::string label = "FIGHT" + std::to_string(n);
            background.DrawText((384 - PixelImage::TextWidth(label, 4)) / 2, 20, label, 4, 0xFFFFFFFFu);
            if (!GameDataGenerator::AddPng(files, "GameData\\Fight\\map\\" + map + "\\Fight" + std::to_string(n) + ".png",
                                           background, PngWriter::Format::Rgb, Packing::Auto, error)) {
                return false;
            }
        }
        // Changes once per map, after both of its pictures, so the pair shares a tint that the
        // next map does not start from.
        tint = PixelImage::Mix(tint, 0xFF904020u, 50);
    }
    return true;
}

bool AddGroundObjects(std::vector<File>& files, std::string* error)
{
    const int width = 24;
    const int height = 32;
    std::string table = "nums=" + std::to_string(std::size(kGroundSprites)) + "\r\n";
    for (const GroundSprite& sprite : kGroundSprites) {
        // This table writes key=value, one to a line, where the fighter table separates with
        // blanks.
        table += "id=" + std::to_string(sprite.id) + "\r\npath=" + sprite.path + "\r\nframe=" +
                 std::to_string(sprite.frames) + "\r\ndelay=" + std::to_string(sprite.delay) + "\r\n";
        PixelImage sheet(sprite.frames * width, height, GameDataGenerator::kSheetKey);
        for (int f = 0; f < sprite.frames; ++f) {
            // Frames darken by weights of 0, 15, 30 and so on, and f % 4 moves the notch round the
            // sides, so the order of the frames is visible. The four flag frames show each side
            // once.
            GameDataGenerator::DrawFigureFrame(sheet, f, width, height,
                                               PixelImage::Mix(sprite.colour, 0xFF000000u, f * 15), 0xFF000000u,
                                               f % 4, "");
        }
        const std::string base = std::string("GameData\\Object\\") + sprite.path;
        GameDataGenerator::AddSheetHeader(files, base + ".ini", sprite.frames, width, height);
        if (!GameDataGenerator::AddPng(files, base + ".png", sheet, PngWriter::Format::Rgb, Packing::Auto, error)) {
            return false;
        }
    }
    files.push_back({"GameData\\Object\\Object.txt", GameDataGenerator::Bytes(table), Packing::Auto});
    return true;
}

} // namespace

bool FightDataGenerator::Add(std::vector<File>& files, const std::vector<std::string>& mapNames, std::string* error)
{
    // The && stops at the first group that fails, so error keeps that group's message.
    return AddFighters(files, error) && AddBackgrounds(files, mapNames, error) && AddGroundObjects(files, error);
}
