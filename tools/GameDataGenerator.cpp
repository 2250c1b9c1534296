/*
 * Builds a complete set of made-up game data in memory and writes it to disk, both loose and as a
 * pack. Pictures are drawn on a PixelImage, encoded as PNG and collected with their tables in a
 * list of named files. Generate makes the game data, ProgramFiles the sounds and Fixtures the odd
 * or damaged files that readers are tested with. WriteAll runs these and builds the pack before it
 * deletes or writes anything, so a failure up to that point leaves the output folder as it was.
 */
#include "tools/GameDataGenerator.h"

#include "tools/FightDataGenerator.h"
#include "tools/MapDataGenerator.h"
#include "tools/PersonFigure.h"
#include "tools/PngWriter.h"
#include "tools/SoundDataGenerator.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <system_error>

using namespace platform;

namespace fs = std::filesystem;

namespace {

using Packing = PackWriter::Packing;
using File = GameDataGenerator::File;

// A row's position in kAnimations is cast to PersonFigure::Pose when the frames are drawn, so rows
// and poses must be kept in the same order.
struct Animation {
    const char* key;
    // The sheet holds this many frames for each of four directions.
    int framesPerDirection;
    int stepsPerFrame;
    uint32_t colour;
};

// In the order of inf.txt; the sheet lays the runs out in the same order.
constexpr Animation kAnimations[] = {
    {"stand", 2, 8, 0xFF2E6FD8u}, {"walk", 4, 4, 0xFF2EA84Au}, {"faint", 1, 10, 0xFFD83A2Eu},
    {"sleep", 1, 10, 0xFF8C8C8Cu}, {"sit", 1, 10, 0xFFD8B02Eu},
};

struct Model {
    const char* path; // GBK
    // Both colours are handed to PersonFigure::Draw; they alone tell the frames of one model from
    // those of another.
    uint32_t robe, trim;
};

constexpr Model kModels[] = {{"man", 0xFF3A5A8Cu, 0xFFE0C060u}, {"侠客", 0xFF8C2A2Au, 0xFF202020u}};

struct Magic {
    const char* path;
    int frames;
    uint32_t colour;
};

constexpr Magic kMagics[] = {
    {"fire", 6, 0xFFFF6A00u}, {"ice", 8, 0xFF80D8FFu}, {"thunder", 5, 0xFFFFF040u},
    {"poison", 7, 0xFF60C040u}, {"heal", 4, 0xFFFFFFFFu},
};

PixelImage Splash()
{
    PixelImage image(384, 320);
    for (int y = 0; y < 320; ++y) {
        // Each channel grows with the row on its own slope: red from 20 to 59, green from 30 to
        // 89, blue from 60 to 179. No sum passes 255, so the shifted channels cannot run into each
        // other.
        const uint32_t colour = 0xFF000000u | static_cast<uint32_t>(20 + y * 40 / 320) << 16 |
                                static_cast<uint32_t>(30 + y * 60 / 320) << 8 |
                                static_cast<uint32_t>(60 + y * 120 / 320);
        image.FillRect(0, y, 384, 1, colour);
    }
    // Both frames are centred: 4 + 376 + 4 and 6 + 372 + 6 make 384, and the heights add up to 320
    // likewise.
    image.FrameRect(4, 4, 376, 312, 0xFFD8B02Eu);
    image.FrameRect(6, 6, 372, 308, 0xFFD8B02Eu);
    const std::string title = "DUSKVALE";
    image.DrawText((384 - PixelImage::TextWidth(title, 6)) / 2, 100, title, 6, 0xFFF0E0B0u);
    const std::string subtitle = "KESTRIN";
    image.DrawText((384 - PixelImage::TextWidth(subtitle, 3)) / 2, 150, subtitle, 3, 0xFFFFFFFFu);
    // Colour bars make a swapped channel obvious.
    const uint32_t bars[] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu};
    for (int i = 0; i < 4; ++i) {
        // Four bars of 40 take 160 pixels, and (384 - 160) / 2 = 112 centres them.
        image.FillRect(112 + i * 40, 250, 40, 24, bars[i]);
    }
    return image;
}

bool AddModels(std::vector<File>& files, std::string* error)
{
    std::string list = "nums=" + std::to_string(std::size(kModels)) + "\r\n";
    int modelIndex = 0;
    for (const Model& model : kModels) {
        list += "id=" + std::to_string(modelIndex) + "\r\npath=" + model.path + "\r\n";
        const std::string folder = std::string("GameData\\Model\\") + model.path + "\\";

        int frames = 0;
        for (const Animation& animation : kAnimations) {
            // Comes to 4 * (2 + 4 + 1 + 1 + 1) = 36 frames; the sheet needs the total before the
            // first one is drawn.
            frames += 4 * animation.framesPerDirection;
        }
        PixelImage sheet(frames * GameDataGenerator::kModelFrameWidth, GameDataGenerator::kModelFrameHeight,
                         GameDataGenerator::kSheetKey);
        std::string info;
        int first = 0;
        for (const Animation& animation : kAnimations) {
            // A row gives the first frame, frames per direction and steps per frame, as in "walk",
            // a TAB and "8,4,4".
            info += std::string(animation.key) + "\t" + std::to_string(first) + "," +
                    std::to_string(animation.framesPerDirection) + "," + std::to_string(animation.stepsPerFrame) +
                    "\r\n";
            for (int direction = 0; direction < 4; ++direction) {
                for (int step = 0; step < animation.framesPerDirection; ++step) {
                    // For walk, which starts at 8, direction 2 and step 1 give 8 + 2 * 4 + 1 = 17.
                    const int frame = first + direction * animation.framesPerDirection + step;
                    // The distance from the start of kAnimations is the row's index and serves as
                    // the pose. This works because the loop variable is a reference into the
                    // array; with a copy the subtraction would be meaningless.
                    PersonFigure::Draw(sheet, frame, GameDataGenerator::kModelFrameWidth,
                                       GameDataGenerator::kModelFrameHeight,
                                       static_cast<PersonFigure::Pose>(&animation - kAnimations), step, direction,
                                       model.robe, model.trim);
                }
            }
            // Skips the animation's four directions, so the runs start at 0, 8, 24, 28 and 32.
            first += 4 * animation.framesPerDirection;
        }
        // left, right, top, bottom
        info += "collision\t-10,10,-12,0\r\n";
        files.push_back({folder + "inf.txt", GameDataGenerator::Bytes(info), Packing::Auto});

        GameDataGenerator::AddSheetHeader(files, folder + "model.ini", frames, GameDataGenerator::kModelFrameWidth,
                                          GameDataGenerator::kModelFrameHeight);
        // Packed on purpose: a picture that has to go through the decoder.
        if (!GameDataGenerator::AddPng(files, folder + "model.png", sheet, PngWriter::Format::Rgb, Packing::Lzw, error)) {
            return false;
        }
        ++modelIndex;
    }
    // The list is appended once each model it names has its files.
    files.push_back({"GameData\\Model\\Model.txt", GameDataGenerator::Bytes(list), Packing::Auto});
    return true;
}

bool AddMagic(std::vector<File>& files, std::string* error)
{
    const int size = GameDataGenerator::kMagicFrameSize;
    std::string table = "nums\t" + std::to_string(std::size(kMagics)) + "\r\n";
    int id = 0;
    for (const Magic& magic : kMagics) {
        // Ids count up from 0 in the order of kMagics, so moving a row changes the ids.
        table += "id\t" + std::to_string(id++) + "\r\npath\t" + magic.path + "\r\n";
        const std::string base = std::string("GameData\\Fight\\Magic\\") + magic.path;
        // countframe repeats the number that goes into the .ini header and sets the sheet width;
        // all three come from magic.frames.
        const std::string info = "startframe 0\r\ncountframe " + std::to_string(magic.frames) +
                                 "\r\nframedelay 3\r\ninitx 32\r\ninity 48\r\n";
        files.push_back({base + ".txt", GameDataGenerator::Bytes(info), Packing::Auto});

        // Bytes 0-31 are not read; filled so that a reader taking the count
        // from the wrong place gets nonsense rather than a plausible value.
        std::vector<uint8_t> header(32, 0xEE);
        // PutLe appends, so the count lands at offset 32 behind the filler, width and height at 36
        // and 38, and the header ends up 40 bytes long.
        GameDataGenerator::PutLe(header, static_cast<uint32_t>(magic.frames), 4);
        GameDataGenerator::PutLe(header, static_cast<uint32_t>(size), 2);
        GameDataGenerator::PutLe(header, static_cast<uint32_t>(size), 2);
        files.push_back({base + ".ini", header, Packing::Stored});

        PixelImage sheet(magic.frames * size, size, GameDataGenerator::kSheetKey);
        for (int frame = 0; frame < magic.frames; ++frame) {
            const int left = frame * size;
            // The disc grows evenly from radius 6 in the first frame to size / 2 - 2 in the last,
            // which keeps it inside its cell. The max avoids a division by zero for a magic with a
            // single frame.
            const int radius = 6 + frame * (size / 2 - 8) / std::max(magic.frames - 1, 1);
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    const int dx = x - size / 2;
                    const int dy = y - size / 2;
                    if (dx * dx + dy * dy <= radius * radius) {
                        // Darkens from the centre outwards: the weight is 0 in the middle and just
                        // under 60 at the rim, for example 36 * 60 / 37 = 58 for radius 6. The + 1
                        // keeps the divisor above zero.
                        sheet.Set(left + x, y, PixelImage::Mix(magic.colour, 0xFF000000u, (dx * dx + dy * dy) * 60 / (radius * radius + 1)));
                    }
                }
            }
            const std::string number = std::to_string(frame);
            sheet.DrawText(left + (size - PixelImage::TextWidth(number, 3)) / 2, size / 2 - 7, number, 3, 0xFF000000u);
        }
        if (!GameDataGenerator::AddPng(files, base + ".png", sheet, PngWriter::Format::Rgb, Packing::Auto, error)) {
            return false;
        }
    }
    files.push_back({"GameData\\Fight\\Magic\\Magic.txt", GameDataGenerator::Bytes(table), Packing::Auto});
    return true;
}

// Archives the writer would refuse to make: the reader's edge cases.
struct RawEntry {
    std::string name;
    // Written to the record as given; nothing is compressed here because of it.
    uint32_t flag;
    // May disagree with the size of stored on purpose, since RawPack writes both numbers without
    // comparing them.
    int32_t unpackedLength;
    std::vector<uint8_t> stored;
};

// Lays out header, records and data the way a pack is read, but checks nothing. The count is a
// separate argument so that it can contradict the entries, and cutTo shortens the result; 0 leaves
// it whole.
std::vector<uint8_t> RawPack(const std::vector<RawEntry>& entries, int32_t count, std::size_t cutTo = 0)
{
    std::vector<uint8_t> out(16, 0);
    GameDataGenerator::PutLe(out, static_cast<uint32_t>(count), 4);
    // Data starts behind the records that are really written, whatever count claims.
    std::size_t offset = PackWriter::kHeaderSize + entries.size() * PackWriter::kEntrySize;
    for (const RawEntry& entry : entries) {
        std::vector<uint8_t> record(PackWriter::kNameField, 0);
        // The name has to fit in kNameField, as the copy is not limited; the zeros behind it stay
        // as padding.
        std::copy(entry.name.begin(), entry.name.end(), record.begin());
        GameDataGenerator::PutLe(record, entry.flag, 4);
        GameDataGenerator::PutLe(record, static_cast<uint32_t>(offset), 4);
        GameDataGenerator::PutLe(record, static_cast<uint32_t>(entry.unpackedLength), 4);
        GameDataGenerator::PutLe(record, static_cast<uint32_t>(entry.stored.size()), 4);
        // Each record is the name field followed by four 4-byte numbers: flag, offset, unpacked
        // length and stored length.
        out.insert(out.end(), record.begin(), record.end());
        // Offsets run in entry order, so the loop below has to append the data in that same order.
        offset += entry.stored.size();
    }
    for (const RawEntry& entry : entries) {
        out.insert(out.end(), entry.stored.begin(), entry.stored.end());
    }
    // Only ever shortens: a cutTo at or beyond the end is ignored rather than padding with zeros.
    if (cutTo != 0 && cutTo < out.size()) {
        out.resize(cutTo);
    }
    return out;
}

// Writes each code as two bytes, low byte first: 65 becomes 41 00 and 257 becomes 01 01.
std::vector<uint8_t> CodeBytes(std::initializer_list<uint16_t> codes)
{
    std::vector<uint8_t> out;
    for (uint16_t code : codes) {
        GameDataGenerator::PutLe(out, code, 2);
    }
    return out;
}

void AddPackFixtures(std::vector<File>& files, const std::string& dir)
{
    // The first two names differ only in case and slash, and their lengths 5 and 6 show which one
    // a lookup found. Next come a flagged entry whose two lengths are equal, and one that stores 6
    // bytes but claims 3. Read as LZW with 256 as the end, 65 66 257 gives "ABAB"; in 65 257 the
    // code 257 is used while it is still being defined, which gives "AAA".
    const std::vector<RawEntry> edge = {
        {"Dup\\First.txt", 0, 5, GameDataGenerator::Bytes("first")},
        {"dup/FIRST.TXT", 0, 6, GameDataGenerator::Bytes("second")},
        {"flag_equal.bin", 1, 4, GameDataGenerator::Bytes("ABCD")},
        {"stored_longer.bin", 0, 3, GameDataGenerator::Bytes("ABCDEF")},
        {"zero.bin", 0, 0, {}},
        {"abab.txt", 1, 4, CodeBytes({65, 66, 257, 256})},
        {"aaa.txt", 1, 3, CodeBytes({65, 257, 256})},
    };
    files.push_back({dir + "edge.pk", RawPack(edge, static_cast<int32_t>(edge.size())), Packing::Stored});
    const std::vector<RawEntry> one = {{"one.txt", 0, 3, GameDataGenerator::Bytes("one")}, {"two.txt", 0, 3, GameDataGenerator::Bytes("two")}};
    // Neither this pack nor the next has any records; they differ in the count alone, where -1 is
    // stored as FF FF FF FF.
    files.push_back({dir + "count0.pk", RawPack({}, 0), Packing::Stored});
    files.push_back({dir + "count_minus1.pk", RawPack({}, -1), Packing::Stored});
    // One more than the count of the next fixture, so the two sit on either side of the limit.
    files.push_back({dir + "count200001.pk", RawPack(one, 200001), Packing::Stored});
    // Accepted count, but only two records follow.
    files.push_back({dir + "count200000_two_records.pk", RawPack(one, 200000), Packing::Stored});
    // The length covers the header, one full record and half of the second, so reading fails
    // inside a record although the count of 2 is right.
    files.push_back({dir + "truncated_entry.pk",
                     RawPack(one, 2, PackWriter::kHeaderSize + PackWriter::kEntrySize + PackWriter::kEntrySize / 2),
                     Packing::Stored});
}

// Settings files as the login dialog leaves them, for the start-up and
// login tests: a full one, one that ends inside the display bytes, and one
// whose account fills its field without a terminating zero.
void AddConfigFixtures(std::vector<File>& files, const std::string& dir)
{
    // Copies at most size bytes and adds no terminator. Text shorter than its field is ended by
    // the zeros already in cfg, while text that fills it has none.
    auto field = [](std::vector<uint8_t>& cfg, std::size_t at, std::size_t size, const std::string& text) {
        std::copy_n(text.begin(), std::min(size, text.size()), cfg.begin() + static_cast<std::ptrdiff_t>(at));
    };
    // Overwrites four bytes in place, low byte first, unlike PutLe, which appends.
    auto number = [](std::vector<uint8_t>& cfg, std::size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            cfg[at + i] = static_cast<uint8_t>(value >> (8 * i));
        }
    };
    // The fields lie end to end: each offset is the one before plus that field's size, for example
    // 156 + 28 = 184 for the display bytes. Those end at 188, and the last 8 bytes stay zero.
    std::vector<uint8_t> cfg(196, 0);
    field(cfg, 0, 40, "10001");
    number(cfg, 40, 0);
    field(cfg, 44, 40, "0000000000000000");
    number(cfg, 84, 1);
    field(cfg, 88, 64, "127.0.0.1");
    number(cfg, 152, 1080);
    field(cfg, 156, 28, "tester");
    const uint8_t display[4] = {2, 1, 0, 1}; // mode 2, music on, images shown, classification on
    std::copy(std::begin(display), std::end(display), cfg.begin() + 184);
    files.push_back({dir + "client.cfg", cfg, Packing::Stored});

    // Ends at 186, after two of the four display bytes that start at 184.
    std::vector<uint8_t> shortCfg(cfg.begin(), cfg.begin() + 186);
    files.push_back({dir + "client_short.cfg", shortCfg, Packing::Stored});

    std::vector<uint8_t> longAccount = cfg;
    // Forty characters fill bytes 0 to 39 completely, so the next byte already belongs to the
    // number at offset 40.
    field(longAccount, 0, 40, std::string(40, '9'));
    files.push_back({dir + "client_long_account.cfg", longAccount, Packing::Stored});
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes, std::string* error)
{
    std::error_code ec;
    // The error code is not looked at: if the folder could not be made, opening the file fails and
    // the check below reports it.
    fs::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush pushes buffered bytes out before the check, and it also fails when the file was
    // never opened or the write went wrong, so one test covers all three.
    if (!out.flush()) {
        if (error != nullptr) {
            *error = "cannot write " + path.string();
        }
        return false;
    }
    return true;
}

// Makes the order depend on the names alone and not on the order in which the generators ran.
// Names are compared byte by byte, so capitals sort before small letters and GBK characters after
// ASCII.
void SortByName(std::vector<File>& files)
{
    std::sort(files.begin(), files.end(), [](const File& a, const File& b) { return a.name < b.name; });
}

} // namespace

// Copies the characters without a terminating zero, so the file is exactly as long as the text.
std::vector<uint8_t> GameDataGenerator::Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Appends the low bytes of value, lowest first: 0x1234 with 2 bytes becomes 34 12. Higher bytes
// are dropped silently, so the value must fit the width asked for.
void GameDataGenerator::PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
    }
}

bool GameDataGenerator::AddPng(std::vector<File>& files, const std::string& name, const PixelImage& image,
                               PngWriter::Format format, PackWriter::Packing packing, std::string* error)
{
    File file{name, {}, packing};
    // Encodes into the local entry first, so a failure leaves the list without a half-made file.
    if (!PngWriter::Encode(image, format, file.bytes, error)) {
        return false;
    }
    files.push_back(std::move(file));
    return true;
}

// Describes a sheet in 8 bytes: a 4-byte frame count, then width and height of one frame in 2
// bytes each. For 16 frames of 48 x 64 that is 10 00 00 00 30 00 40 00.
void GameDataGenerator::AddSheetHeader(std::vector<File>& files, const std::string& name, int frames, int width,
                                       int height)
{
    std::vector<uint8_t> header;
    PutLe(header, static_cast<uint32_t>(frames), 4);
    PutLe(header, static_cast<uint32_t>(width), 2);
    PutLe(header, static_cast<uint32_t>(height), 2);
    files.push_back({name, header, PackWriter::Packing::Stored});
}

// Draws a plain box with a notch on the side it faces: 0 top, 1 right, 2 bottom, 3 left; other
// values draw no notch. In a 48 x 64 frame the margin is 8, the box is 32 x 56 starting at row 6,
// and the notch is 8 square. The frame number is printed on it, so a wrong frame shows at once.
void GameDataGenerator::DrawFigureFrame(PixelImage& sheet, int frame, int width, int height, uint32_t body,
                                        uint32_t outline, int direction, const std::string& label)
{
    const int left = frame * width;
    const int margin = width / 6;
    sheet.FillRect(left + margin, 6, width - 2 * margin, height - 8, body);
    sheet.FrameRect(left + margin, 6, width - 2 * margin, height - 8, outline);
    // At least 4 pixels, so that the notch can still be seen in narrow frames.
    const int notch = std::max(width / 6, 4);
    const int centreX = left + width / 2 - notch / 2;
    const int centreY = 6 + (height - 8) / 2 - notch / 2;
    switch (direction) {
    case 0: sheet.FillRect(centreX, 6, notch, notch, outline); break;
    case 1: sheet.FillRect(left + width - margin - notch, centreY, notch, notch, outline); break;
    case 2: sheet.FillRect(centreX, height - 2 - notch, notch, notch, outline); break;
    case 3: sheet.FillRect(left + margin, centreY, notch, notch, outline); break;
    default: break;
    }
    sheet.DrawText(left + margin + 4, 10, label, 1, outline);
    const std::string number = std::to_string(frame);
    // Frames under 32 pixels wide, such as the 24-pixel ground objects, get the small digits so
    // that the number fits.
    const int scale = width >= 32 ? 2 : 1;
    sheet.DrawText(left + (width - PixelImage::TextWidth(number, scale)) / 2, height / 2 - 4, number, scale, outline);
}

std::vector<GameDataGenerator::File> GameDataGenerator::Generate() const
{
    std::vector<File> files;
    std::string error;
    // The chain stops at the first failure, so error holds the message of the step that failed.
    bool ok = GameDataGenerator::AddPng(files, "GameData\\Wnd\\wnd.png", Splash(), PngWriter::Format::Rgb, Packing::Auto, &error) &&
              AddModels(files, &error) && AddMagic(files, &error) &&
              MapDataGenerator::Add(files, &error) &&
              FightDataGenerator::Add(files, MapDataGenerator::MapNames(), &error);
    // Partial results are thrown away; callers recognise failure by the empty list.
    if (!ok) {
        std::fprintf(stderr, "gamedata: %s\n", error.c_str());
        return {};
    }
    SortByName(files);
    return files;
}

std::vector<GameDataGenerator::File> GameDataGenerator::ProgramFiles() const
{
    std::vector<File> files;
    SoundDataGenerator::Add(files);
    SortByName(files);
    return files;
}

std::vector<GameDataGenerator::File> GameDataGenerator::Fixtures() const
{
    std::vector<File> files;
    std::string error;
    const std::string dir = "fixtures\\png\\";
    // The decimal numbers in the name are the pixel: 0A 14 1E is 10, 20, 30. The second file has
    // the same colour with alpha 0, so a reader that drops or multiplies by alpha can be told from
    // one that keeps the colour.
    bool ok = GameDataGenerator::AddPng(files, dir + "rgb_10_20_30.png", PixelImage(2, 2, 0xFF0A141Eu), PngWriter::Format::Rgb,
                     Packing::Stored, &error) &&
              GameDataGenerator::AddPng(files, dir + "rgba_alpha0.png", PixelImage(2, 2, 0x000A141Eu), PngWriter::Format::Rgba,
                     Packing::Stored, &error);
    PixelImage palette(4, 2, 0xFF102030u);
    // One fully transparent pixel among opaque ones, so the palette has to carry alpha; the next
    // picture has none.
    palette.Set(1, 0, 0x00FF00FFu);
    palette.Set(2, 1, 0xFFFFFFFFu);
    ok = ok && GameDataGenerator::AddPng(files, dir + "palette_trns.png", palette, PngWriter::Format::Palette, Packing::Stored, &error);
    PixelImage opaque(4, 2, 0xFF102030u);
    // A single differing pixel in the last column and row shows whether the palette indexes are
    // unpacked in the right order.
    opaque.Set(3, 1, 0xFFC08040u);
    ok = ok && GameDataGenerator::AddPng(files, dir + "palette_opaque.png", opaque, PngWriter::Format::Palette, Packing::Stored, &error) &&
         GameDataGenerator::AddPng(files, dir + "gray8.png", PixelImage(4, 4, 0xFF808080u), PngWriter::Format::Gray, Packing::Stored,
                &error);
    ok = ok && AddPng(files, dir + "gray_alpha.png", PixelImage(4, 4, 0x80808080u), PngWriter::Format::GrayAlpha,
                      Packing::Stored, &error) &&
         AddPng(files, dir + "rgb16_10_20_30.png", PixelImage(2, 2, 0xFF0A141Eu), PngWriter::Format::Rgb16,
                Packing::Stored, &error);
    // Cut inside the image data, so decoding runs out of bytes.
    std::vector<uint8_t> whole;
    // Encoded straight into a buffer rather than through AddPng, because the bytes are cut before
    // they become a file.
    ok = ok && PngWriter::Encode(Splash(), PngWriter::Format::Rgb, whole, &error);
    if (!ok) {
        std::fprintf(stderr, "gamedata: %s\n", error.c_str());
        return {};
    }
    // Must stay behind the check above, which makes sure that there is an encoded picture to
    // halve.
    whole.resize(whole.size() / 2);
    files.push_back({dir + "truncated.png", whole, Packing::Stored});
    files.push_back({dir + "not_png.png", GameDataGenerator::Bytes("GIF89a not a png\r\n"), Packing::Stored});
    AddPackFixtures(files, "fixtures\\pk\\");
    AddConfigFixtures(files, "fixtures\\cfg\\");
    SortByName(files);
    return files;
}

fs::path GameDataGenerator::LoosePath(const fs::path& folder, const std::string& name)
{
    // Conversion has to come before the replacement: the second byte of a GBK character can be
    // 0x5C, the code of the backslash, and would be turned into a slash. In UTF-8 that byte stands
    // for nothing but a backslash.
    std::string utf8 = TextCodec::GbkToUtf8(name);
    std::replace(utf8.begin(), utf8.end(), '\\', '/');
    return folder / fs::path(utf8);
}

// Stops at the first file that cannot be written; those written before it stay on disk.
bool GameDataGenerator::WriteLoose(const fs::path& folder, const std::vector<File>& files, std::string* error)
{
    for (const File& file : files) {
        if (!WriteBytes(LoosePath(folder, file.name), file.bytes, error)) {
            return false;
        }
    }
    return true;
}

bool GameDataGenerator::BuildPack(const std::vector<File>& files, std::vector<uint8_t>& pk, std::string* error)
{
    PackWriter writer;
    for (const File& file : files) {
        if (!writer.Add(file.name, file.bytes, file.packing, error)) {
            return false;
        }
    }
    // An empty result is how a failed Build shows, so it is turned into false here.
    pk = writer.Build(error);
    return !pk.empty();
}

bool GameDataGenerator::WriteAll(const fs::path& out, std::string* error) const
{
    const std::vector<File> files = Generate();
    const std::vector<File> fixtures = Fixtures();
    const std::vector<File> programFiles = ProgramFiles();
    // The sounds are not part of this test, as their generation reports no failure.
    if (files.empty() || fixtures.empty()) {
        if (error != nullptr) {
            *error = "generation failed";
        }
        return false;
    }
    std::vector<uint8_t> pk;
    if (!BuildPack(files, pk, error)) {
        return false;
    }
    std::error_code ec;
    // Clears earlier output so that a file no longer generated does not linger. Only these names
    // go, and errors are ignored because a missing entry is normal on a first run.
    for (const char* stale : {"GameData", "packed", "fixtures", "data.pk", "sound"}) {
        fs::remove_all(out / stale, ec);
    }
    for (const File& file : programFiles) {
        // Removed one by one by path, so a program file outside the folders above goes too while
        // its neighbours stay.
        fs::remove(LoosePath(out, file.name), ec);
    }
    // The same pack is written twice: beside the loose files, and alone in "packed", where a
    // reader finds no loose file to use instead. Fixtures are written loose and are not in the
    // pack.
    return WriteLoose(out, files, error) && WriteBytes(out / "data.pk", pk, error) &&
           WriteLoose(out, programFiles, error) && WriteBytes(out / "packed" / "data.pk", pk, error) &&
           WriteLoose(out, fixtures, error);
}
