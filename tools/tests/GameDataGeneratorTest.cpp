/*
 * Checks the generated game data by reading it back with independent helpers and comparing each
 * table with the pictures it points at. The GeneratedData tests share one in-memory result, built
 * once before the first of them, and look files up by their backslash names. Text tables are cut
 * into tokens and then read by position or by key, binary headers are read at fixed offsets, and
 * pictures are decoded to get their real size. The other tests run the generator themselves, for
 * files on disk, the deliberately odd fixtures, the settings files and the sounds.
 */
#include "tools/GameDataGenerator.h"
#include "tools/MapDataGenerator.h"
#include "tools/tests/PngReadBack.h"
#include "tools/tests/ReferencePackReader.h"
#include "tools/tests/TempTree.h"

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty vector, so a missing file shows up as a mismatch in
// the comparison that follows.
std::vector<uint8_t> ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keys are paths relative to root with forward slashes, so trees under two different roots can
// compare equal. Empty folders leave no key and so play no part in the comparison.
std::map<std::string, std::vector<uint8_t>> ReadTree(const fs::path& root)
{
    std::map<std::string, std::vector<uint8_t>> tree;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (entry.is_regular_file()) {
            tree[entry.path().lexically_relative(root).generic_string()] = ReadFile(entry.path());
        }
    }
    return tree;
}

// Tokens split at the six separator bytes; the generated tables use no quotes.
std::vector<std::string> Tokens(const std::vector<uint8_t>& text)
{
    std::vector<std::string> tokens;
    std::string token;
    for (uint8_t b : text) {
        if (b == '\t' || b == '\n' || b == '\r' || b == ' ' || b == ',' || b == '=') {
            // A run of separators gives no empty tokens: "id = 3\r\n" becomes "id" and "3".
            // Positions counted by the tests therefore do not depend on spacing or line ends.
            if (!token.empty()) {
                tokens.push_back(token);
            }
            token.clear();
        } else {
            token += static_cast<char>(b);
        }
    }
    // The last token has no separator behind it when the text does not end in a line break.
    if (!token.empty()) {
        tokens.push_back(token);
    }
    return tokens;
}

// Least significant byte first. Two bytes are not sign-extended, so FF FF gives 65535, while four
// bytes of FF give -1. The index is not checked: at + size must lie within bytes.
int32_t Le(const std::vector<uint8_t>& bytes, std::size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value |= static_cast<uint32_t>(bytes[at + i]) << (8 * i);
    }
    return static_cast<int32_t>(value);
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again. An empty from would never come to an end.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

// Fixture for tests that only read the generated files, so that one Generate() run serves them
// all. byName_ points into *files_; the vector must not grow or change while the map is in use.
class GeneratedData : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The vector is complete before the first address is taken, so no later growth can move
        // the files. If two files had the same name, the map would keep the second.
        files_ = new std::vector<GameDataGenerator::File>(GameDataGenerator().Generate());
        for (const auto& file : *files_) {
            (*byName_)[file.name] = &file;
        }
    }
    // The map is emptied together with the vector because its pointers would dangle. The map
    // object itself stays, ready for another SetUpTestSuite in the same process.
    static void TearDownTestSuite()
    {
        delete files_;
        files_ = nullptr;
        byName_->clear();
    }

    // The name must match byte for byte, case included. An unknown name records a failure and
    // gives an empty vector, so the calling test goes on and can report further faults.
    static const std::vector<uint8_t>& Member(const std::string& name)
    {
        // Static because a reference to it is returned.
        static const std::vector<uint8_t> none;
        const auto found = byName_->find(name);
        EXPECT_NE(found, byName_->end()) << name;
        return found != byName_->end() ? found->second->bytes : none;
    }

    static std::vector<GameDataGenerator::File>* files_;
    static std::map<std::string, const GameDataGenerator::File*>* byName_;
};

std::vector<GameDataGenerator::File>* GeneratedData::files_ = nullptr;
std::map<std::string, const GameDataGenerator::File*>* GeneratedData::byName_ =
    new std::map<std::string, const GameDataGenerator::File*>();

} // namespace

TEST(GameDataGenerator, TwoRunsWriteTheSameBytes)
{
    const TempTree firstTree("-first");
    const TempTree secondTree("-second");
    const fs::path& first = firstTree.Root();
    const fs::path& second = secondTree.Root();
    std::string error;
    ASSERT_TRUE(GameDataGenerator().WriteAll(first, &error)) << error;
    ASSERT_TRUE(GameDataGenerator().WriteAll(second, &error)) << error;
    const auto a = ReadTree(first);
    // Two empty trees would also be equal, so the comparison means something only once files are
    // known to be there.
    EXPECT_GT(a.size(), 1u);
    EXPECT_EQ(a, ReadTree(second));
    // A second run over the same folder leaves no trace of the first.
    fs::create_directories(first / "GameData" / "stale");
    std::ofstream(first / "GameData" / "stale" / "old.txt") << "old";
    ASSERT_TRUE(GameDataGenerator().WriteAll(first, &error)) << error;
    EXPECT_EQ(ReadTree(first), a);
}

// Packs a fresh result in memory and compares it with the two archives already lying in the build
// folder; an archive left from an older generator fails here. The packed folder must hold no loose
// GameData tree beside its archive.
TEST(GameDataGenerator, BuildOutputIsWhatTheGeneratorMakesNow)
{
    std::vector<uint8_t> pk;
    ASSERT_TRUE(GameDataGenerator::BuildPack(GameDataGenerator().Generate(), pk));
    EXPECT_EQ(ReadFile(fs::path(SUITE_GAMEDATA_DIR) / "data.pk"), pk);
    EXPECT_EQ(ReadFile(fs::path(SUITE_GAMEDATA_DIR) / "packed" / "data.pk"), pk);
    EXPECT_FALSE(fs::exists(fs::path(SUITE_GAMEDATA_DIR) / "packed" / "GameData"));
}

TEST_F(GeneratedData, ArchiveHoldsEveryLooseFileWithTheSameBytes)
{
    const TempTree tree;
    const fs::path& root = tree.Root();
    std::string error;
    ASSERT_TRUE(GameDataGenerator().WriteAll(root, &error)) << error;
    ReferencePackReader reader;
    ASSERT_TRUE(reader.Parse(ReadFile(root / "data.pk")));
    // The equal count, together with the lookup of each name below, shows that the archive holds
    // no extra members.
    EXPECT_EQ(reader.Entries().size(), files_->size());

    int packed = 0;
    int stored = 0;
    for (const auto& file : *files_) {
        SCOPED_TRACE(file.name);
        const fs::path loose = GameDataGenerator::LoosePath(root, file.name);
        ASSERT_TRUE(fs::exists(loose)) << loose;
        EXPECT_EQ(ReadFile(loose), file.bytes);
        // Load gives an optional, so a member that is not found differs even from an empty file.
        EXPECT_EQ(reader.Load(file.name), file.bytes);
        EXPECT_EQ(file.name.find('/'), std::string::npos);
    }
    for (const auto& entry : reader.Entries()) {
        (entry.flag != 0 ? packed : stored) += 1;
    }
    // Both ways of keeping a member must occur, or one branch of a pack reader would go untested
    // by this data.
    EXPECT_GT(packed, 0);
    EXPECT_GT(stored, 0);
    // Lookups ignore case, so no two folders may differ only by it.
    std::map<std::string, std::string> folders;
    for (const auto& file : *files_) {
        SCOPED_TRACE(file.name);
        // Each backslash closes one folder prefix: A\B\c.txt checks A and then A\B, and leaves the
        // file name itself out.
        for (std::size_t at = file.name.find('\\'); at != std::string::npos; at = file.name.find('\\', at + 1)) {
            const std::string folder = file.name.substr(0, at);
            std::string folded = folder;
            std::transform(folded.begin(), folded.end(), folded.begin(),
                           [](unsigned char c) { return c < 0x80 ? static_cast<char>(std::tolower(c)) : c; });
            // emplace keeps an entry that is already there, so it->second is the first spelling
            // seen. With GameData\Map first, a later GameData\map folds to the same key and fails
            // the comparison.
            const auto [it, fresh] = folders.emplace(folded, folder);
            EXPECT_EQ(it->second, folder) << "spelled two ways";
        }
    }
    // A GBK name reaches the disk as UTF-8.
    EXPECT_TRUE(fs::exists(root / fs::path(u8"GameData/Model/侠客/model.ini")));
}

// 384 by 320 is also the size asked of the fight backgrounds below. The colour type shows that the
// picture carries no alpha channel.
TEST_F(GeneratedData, SplashFillsTheView)
{
    const PngReadBack splash = PngReadBack::Decode(Member("GameData\\Wnd\\wnd.png"));
    ASSERT_TRUE(splash.ok);
    EXPECT_EQ(splash.width, 384);
    EXPECT_EQ(splash.height, 320);
    EXPECT_EQ(splash.colourType, PNG_COLOR_TYPE_RGB);
}

// A sheet header is a frame count of four bytes, then width and height of one frame in two bytes
// each. The frames stand side by side in a single row, so 4 frames of 24 by 32 need a picture of
// 96 by 32.
TEST_F(GeneratedData, EverySheetMatchesItsHeaderAndItsFramesDiffer)
{
    int sheets = 0;
    for (const auto& file : *files_) {
        // The length is tested first because compare throws when its start lies past the end,
        // which a shorter name would cause by wrapping below zero.
        if (file.name.size() < 4 || file.name.compare(file.name.size() - 4, 4, ".ini") != 0) {
            continue;
        }
        SCOPED_TRACE(file.name);
        ++sheets;
        const bool effect = file.name.find("\\Fight\\Magic\\") != std::string::npos;
        // Effect headers have 32 more bytes in front, which makes them 40 bytes long instead of 8.
        const std::size_t at = effect ? 32 : 0;
        ASSERT_EQ(file.bytes.size(), effect ? 40u : 8u);
        const int count = Le(file.bytes, at, 4);
        const int width = Le(file.bytes, at + 4, 2);
        const int height = Le(file.bytes, at + 6, 2);
        ASSERT_GT(count, 1);
        const PngReadBack sheet = PngReadBack::Decode(Member(Replace(file.name, ".ini", ".png")));
        ASSERT_TRUE(sheet.ok);
        ASSERT_EQ(sheet.width, count * width);
        ASSERT_EQ(sheet.height, height);
        EXPECT_EQ(sheet.argb[0], GameDataGenerator::kSheetKey);

        std::vector<std::vector<uint32_t>> frames(count);
        for (int f = 0; f < count; ++f) {
            for (int y = 0; y < height; ++y) {
                // Skips y full rows of the sheet and then f frame widths. With 4 frames of width
                // 24, row 3 of frame 2 starts at 3 * 96 + 48 = 336.
                const auto row = sheet.argb.begin() + static_cast<std::ptrdiff_t>(y) * sheet.width + f * width;
                frames[f].insert(frames[f].end(), row, row + width);
            }
            // A frame made of nothing but the key colour has no picture in it.
            EXPECT_NE(std::count(frames[f].begin(), frames[f].end(), GameDataGenerator::kSheetKey),
                      static_cast<std::ptrdiff_t>(frames[f].size()))
                << "frame " << f << " is empty";
            // Compares with each earlier frame, not just the one before, so a repeat anywhere in
            // the sheet is found.
            for (int g = 0; g < f; ++g) {
                EXPECT_NE(frames[f], frames[g]) << "frames " << g << " and " << f;
            }
        }
    }
    // Without this the test would pass if the name filter above matched nothing.
    EXPECT_GT(sheets, 0);
}

TEST_F(GeneratedData, ModelTablesPointAtFramesTheSheetsHold)
{
    const std::vector<std::string> list = Tokens(Member("GameData\\Model\\Model.txt"));
    ASSERT_GE(list.size(), 2u);
    ASSERT_EQ(list[0], "nums");
    const int count = std::stoi(list[1]);
    // Two tokens for the count, then four for each model: "id", its number, "path", its folder.
    // Model 1 thus takes tokens 6 to 9. The size is asserted before the loop because the tokens
    // are indexed unchecked.
    ASSERT_EQ(list.size(), 2u + 4u * count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(list[2 + 4 * i], "id");
        EXPECT_EQ(std::stoi(list[3 + 4 * i]), i) << "model ids run 0, 1, 2, ... in file order";
        EXPECT_EQ(list[4 + 4 * i], "path");
        const std::string folder = "GameData\\Model\\" + list[5 + 4 * i] + "\\";
        SCOPED_TRACE(folder);
        const int frames = Le(Member(folder + "model.ini"), 0, 4);
        const std::vector<std::string> info = Tokens(Member(folder + "inf.txt"));
        const char* sections[] = {"stand", "walk", "faint", "sleep", "sit", "collision"};
        // Five sections of four tokens each (name, first frame, frames per direction and a
        // positive number), then "collision" at token 20 with four values of its own.
        ASSERT_EQ(info.size(), 5u * 4u + 5u);
        for (int s = 0; s < 5; ++s) {
            SCOPED_TRACE(sections[s]);
            EXPECT_EQ(info[4 * s], sections[s]);
            const int first = std::stoi(info[4 * s + 1]);
            const int perDirection = std::stoi(info[4 * s + 2]);
            EXPECT_GT(std::stoi(info[4 * s + 3]), 0);
            // The frames of four directions follow one another from the first. A section starting
            // at 8 with 3 frames per direction uses frames 8 to 19, so the sheet must hold at
            // least 20.
            EXPECT_LE(first + 4 * perDirection, frames);
        }
        EXPECT_EQ(info[20], sections[5]);
    }
}

TEST_F(GeneratedData, MagicTableNamesFiveEffectsWithinTheirSheets)
{
    const std::vector<std::string> table = Tokens(Member("GameData\\Fight\\Magic\\Magic.txt"));
    ASSERT_GE(table.size(), 2u);
    ASSERT_EQ(table[0], "nums");
    const int count = std::stoi(table[1]);
    EXPECT_EQ(count, 5) << "fights start kinds 0 to 4";
    ASSERT_EQ(table.size(), 2u + 4u * count);
    for (int i = 0; i < count; ++i) {
        const std::string path = table[5 + 4 * i];
        EXPECT_LE(path.size(), 35u);
        const std::string base = "GameData\\Fight\\Magic\\" + path;
        SCOPED_TRACE(base);
        const std::vector<std::string> info = Tokens(Member(base + ".txt"));
        // The order matters as well as the names: the loop finds each key at an even token, and
        // the last check takes the start from token 1 and the count from token 3.
        const std::vector<std::string> keys = {"startframe", "countframe", "framedelay", "initx", "inity"};
        ASSERT_EQ(info.size(), 10u);
        for (std::size_t k = 0; k < keys.size(); ++k) {
            SCOPED_TRACE(keys[k]);
            EXPECT_EQ(info[2 * k], keys[k]);
        }
        // The frame count of an effect sits behind the 32 leading bytes of its header. A start of
        // 2 with 6 frames needs a count of 8 or more.
        EXPECT_LE(std::stoi(info[1]) + std::stoi(info[3]), Le(Member(base + ".ini"), 32, 4));
    }
}

namespace {

// Gives each caller its own copy by name, so a lookup that adds an entry in one test cannot reach
// another.
std::map<std::string, std::vector<uint8_t>> FixtureFiles()
{
    std::map<std::string, std::vector<uint8_t>> fixtures;
    for (const auto& file : GameDataGenerator().Fixtures()) {
        fixtures[file.name] = file.bytes;
    }
    return fixtures;
}

} // namespace

TEST(GameDataFixtures, OddPicturesDecodeAsTheirNamesSay)
{
    // Not const, since the lookups use operator[]. An unknown name yields an empty vector, which
    // the checks for a good picture then report.
    auto fixtures = FixtureFiles();
    const std::string dir = "fixtures\\png\\";
    const PngReadBack rgb = PngReadBack::Decode(fixtures[dir + "rgb_10_20_30.png"]);
    ASSERT_TRUE(rgb.ok);
    // Pixels are packed as alpha, red, green, blue: FF is opaque, and 0A 14 1E are 10, 20 and 30.
    // The next picture has the same colour with alpha 0, so decoding must keep the colour of a
    // fully transparent pixel.
    EXPECT_EQ(rgb.argb.front(), 0xFF0A141Eu);
    const PngReadBack rgba = PngReadBack::Decode(fixtures[dir + "rgba_alpha0.png"]);
    ASSERT_TRUE(rgba.ok);
    EXPECT_EQ(rgba.argb.front(), 0x000A141Eu);
    // The colour type is the one after decoding: a palette with transparency becomes RGB with
    // alpha, and one without becomes plain RGB.
    EXPECT_EQ(PngReadBack::Decode(fixtures[dir + "palette_trns.png"]).colourType, PNG_COLOR_TYPE_RGB_ALPHA);
    EXPECT_EQ(PngReadBack::Decode(fixtures[dir + "palette_opaque.png"]).colourType, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(PngReadBack::Decode(fixtures[dir + "gray8.png"]).colourType, PNG_COLOR_TYPE_GRAY);
    EXPECT_EQ(PngReadBack::Decode(fixtures[dir + "gray_alpha.png"]).colourType, PNG_COLOR_TYPE_GRAY_ALPHA);
    EXPECT_EQ(PngReadBack::Decode(fixtures[dir + "rgb16_10_20_30.png"]).bitDepth, 16);
    EXPECT_FALSE(PngReadBack::Decode(fixtures[dir + "truncated.png"]).ok);
    EXPECT_FALSE(PngReadBack::Decode(fixtures[dir + "not_png.png"]).ok);
}

TEST(GameDataFixtures, OddArchivesHoldWhatTheirNamesSay)
{
    auto fixtures = FixtureFiles();
    const std::string dir = "fixtures\\pk\\";
    ReferencePackReader edge;
    ASSERT_TRUE(edge.Parse(fixtures[dir + "edge.pk"]));
    // Turns a member the reader does not give into a visible word, so that it cannot be mistaken
    // for one with empty contents.
    const auto text = [&](const std::string& name) {
        const auto bytes = edge.Load(name);
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
    };
    EXPECT_EQ(text("DUP/first.txt"), "first");
    EXPECT_EQ(text("flag_equal.bin"), "ABCD");
    EXPECT_EQ(text("stored_longer.bin"), "ABC");
    EXPECT_EQ(text("zero.bin"), "<none>");
    EXPECT_EQ(text("abab.txt"), "ABAB");
    EXPECT_EQ(text("aaa.txt"), "AAA");

    for (const char* broken : {"count0.pk", "count_minus1.pk", "count200001.pk", "count200000_two_records.pk",
                               "truncated_entry.pk"}) {
        SCOPED_TRACE(broken);
        // A new reader for each archive, so that a refusal cannot come from state left by the one
        // before.
        ReferencePackReader reader;
        EXPECT_FALSE(reader.Parse(fixtures[dir + broken])) << broken;
    }
}

namespace {

// Values of a "key value" table by key, in file order.
std::multimap<std::string, std::string> Pairs(const std::vector<std::string>& tokens)
{
    std::multimap<std::string, std::string> pairs;
    // A last token without a partner is left out. Entries with the same key keep their file order
    // in a multimap.
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        pairs.emplace(tokens[i], tokens[i + 1]);
    }
    return pairs;
}

// Reads the tokens strictly as pairs, so a value that happens to equal the key is not taken for
// one: in "Name path path x" the key "path" gives just "x". Tables with several values behind one
// word, such as inf.txt, must be read by position instead.
std::vector<std::string> Values(const std::vector<std::string>& tokens, const std::string& key)
{
    std::vector<std::string> values;
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2) {
        if (tokens[i] == key) {
            values.push_back(tokens[i + 1]);
        }
    }
    return values;
}

// Keeps the order of Values, so the n-th number of one key belongs with the n-th of another in the
// same table. Text that is no number throws and so fails the test.
std::vector<int> Ints(const std::vector<std::string>& tokens, const std::string& key)
{
    std::vector<int> values;
    for (const std::string& value : Values(tokens, key)) {
        values.push_back(std::stoi(value));
    }
    return values;
}

} // namespace

// Follows the references in one direction: first the tile sheets and building pieces are
// collected, then each map is walked and everything it names is looked up in those collections or
// among the files.
TEST_F(GeneratedData, MapsUseOnlyTilesPiecesAndSpritesThatExist)
{
    struct Sheet {
        int brush;
        int tiles;
    };
    // Keyed by the picture number, because that is what a map cell stores.
    std::map<int, Sheet> sheets;
    const std::vector<std::string> system = Tokens(Member("GameData\\TgaPixel\\system.txt"));
    const std::vector<std::string> names = Values(system, "Name");
    const std::vector<int> brushes = Ints(system, "brush");
    const std::vector<int> pictures = Ints(system, "picture");
    // Checked lengths let the three columns be read with one index below. at(0) throws when the
    // table has no such key.
    ASSERT_EQ(static_cast<int>(names.size()), Ints(system, "Number").at(0));
    ASSERT_EQ(brushes.size(), names.size());
    ASSERT_EQ(pictures.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const PngReadBack sheet =
            PngReadBack::Decode(Member("GameData\\TgaPixel\\" + MapDataGenerator::SheetFile(names[i])));
        ASSERT_TRUE(sheet.ok) << names[i];
        // The brush decides how many 16-pixel tiles stand in a row: two for 0 and 11, three for 1
        // and 2, four for the rest. A brush 3 sheet is therefore 64 pixels wide, and with a height
        // of 48 it holds 4 * 3 = 12 tiles.
        const int perRow = brushes[i] == 0 || brushes[i] == 11 ? 2 : brushes[i] == 1 || brushes[i] == 2 ? 3 : 4;
        EXPECT_EQ(sheet.width, perRow * 16) << names[i];
        EXPECT_EQ(sheet.height % 16, 0) << names[i];
        sheets[pictures[i]] = {brushes[i], perRow * (sheet.height / 16)};
    }

    std::vector<std::string> pieceFiles;
    for (const std::string& piece : Values(Tokens(Member("GameData\\Building\\Data\\System.txt")), "Name")) {
        SCOPED_TRACE(piece);
        const std::string file = MapDataGenerator::PieceFile(piece);
        EXPECT_TRUE(PngReadBack::Decode(Member("GameData\\Building\\Data\\" + file)).ok) << file;
        pieceFiles.push_back(file);
    }

    int maps = 0;
    bool wide = false, small = false;
    for (const auto& file : *files_) {
        const std::string prefix = "GameData\\map\\";
        // rfind with position 0 can match only at the start of the name. The 9 is the length of
        // "\back.map".
        if (file.name.rfind(prefix, 0) != 0 || file.name.size() < 9 ||
            file.name.compare(file.name.size() - 9, 9, "\\back.map") != 0) {
            continue;
        }
        ++maps;
        // Takes off the 8 characters of "back.map" and keeps the backslash, so the names of the
        // other files can be appended directly.
        const std::string folder = file.name.substr(0, file.name.size() - 8);
        SCOPED_TRACE(folder);
        const int width = Le(file.bytes, 36, 4);
        const int height = Le(file.bytes, 40, 4);
        wide = wide || width > 34;
        // Small means that neither side fills the view: fewer than 24 cells across and fewer than
        // 20 down.
        small = small || (width * 16 < 384 && height * 16 < 320);
        // 44 bytes of header and two per cell, so a map of 10 by 8 has 204 bytes. This must hold
        // before the cells are indexed below.
        ASSERT_EQ(file.bytes.size(), 44u + 2u * width * height);
        for (int tx = 0; tx < width; ++tx) {
            for (int ty = 0; ty < height; ++ty) {
                // Cells are stored column by column. With a height of 8, cell (2, 3) is number 2 *
                // 8 + 3 = 19 and begins at byte 44 + 38 = 82.
                const std::size_t at = 44 + 2 * (static_cast<std::size_t>(tx) * height + ty);
                const auto sheet = sheets.find(file.bytes[at + 1]);
                ASSERT_NE(sheet, sheets.end()) << tx << "," << ty;
                // The first byte of a cell is the tile, counted from 1 up to the number of tiles
                // in the sheet; the second byte chose the sheet.
                EXPECT_GE(file.bytes[at], 1) << tx << "," << ty;
                EXPECT_LE(file.bytes[at], sheet->second.tiles) << tx << "," << ty;
                const bool border = tx == 0 || ty == 0 || tx == width - 1 || ty == height - 1;
                const int brush = sheet->second.brush;
                if (border) {
                    // The outermost ring of cells may use these three brushes alone.
                    EXPECT_TRUE(brush == 2 || brush == 3 || brush == 11) << "open border at " << tx << "," << ty;
                }
            }
        }

        const std::vector<std::string> back = Tokens(Member(folder + "back.txt"));
        const std::vector<int> xs = Ints(back, "nPointX");
        const std::vector<int> ys = Ints(back, "nPointY");
        const std::vector<std::string> buildings = Values(back, "Name");
        ASSERT_EQ(static_cast<int>(buildings.size()), Ints(back, "Number").at(0));
        // The n-th Name, nPointX and nPointY describe one building. Its pieces come from a table
        // of its own, with positions relative to the building.
        for (std::size_t b = 0; b < buildings.size(); ++b) {
            SCOPED_TRACE(buildings[b]);
            const std::vector<std::string> pieces = Tokens(Member("GameData\\Building\\" + buildings[b] + ".txt"));
            const std::vector<std::string> pieceNames = Values(pieces, "Name");
            const std::vector<int> px = Ints(pieces, "nPointX");
            const std::vector<int> py = Ints(pieces, "nPointY");
            ASSERT_EQ(px.size(), pieceNames.size());
            for (std::size_t p = 0; p < pieceNames.size(); ++p) {
                SCOPED_TRACE(pieceNames[p]);
                const std::string converted = MapDataGenerator::PieceFile(pieceNames[p]);
                EXPECT_NE(std::find(pieceFiles.begin(), pieceFiles.end(), converted), pieceFiles.end()) << converted;
                // Pixels to cells: a building at 160 with a piece at 40 gives 200 / 16 = cell 12.
                // A sum just below zero is cut to 0, which the next check refuses along with the
                // border.
                const int cellX = (xs[b] + px[p]) / 16;
                const int cellY = (ys[b] + py[p]) / 16;
                EXPECT_TRUE(cellX > 0 && cellY > 0 && cellX < width - 1 && cellY < height - 1)
                    << buildings[b] << " piece " << p << " off the open ground";
            }
        }

        EXPECT_NE(Pairs(Tokens(Member(folder + "entry.txt"))).count("EntryName"), 0u);
        const std::vector<std::string> entryNames = Values(Tokens(Member(folder + "entry.txt")), "EntryName");
        EXPECT_NE(std::find(entryNames.begin(), entryNames.end(), "标准点"), entryNames.end());
        for (const std::string& sprite : Values(Tokens(Member(folder + "config.txt")), "file")) {
            SCOPED_TRACE(sprite);
            ASSERT_GT(sprite.size(), 4u);
            // Cuts the four characters of the extension, whichever it is, because header, picture
            // and table share one stem. The length assertion above keeps the subtraction from
            // wrapping.
            const std::string stem = "GameData\\Animate\\" + sprite.substr(0, sprite.size() - 4);
            EXPECT_FALSE(Member(stem + ".ini").empty());
            EXPECT_FALSE(Member(stem + ".png").empty());
            EXPECT_FALSE(Member(stem + ".txt").empty());
        }
    }
    // Each generated map must have its back.map, and a folder outside the list of names would make
    // the count too high.
    EXPECT_EQ(maps, static_cast<int>(MapDataGenerator::AllMapNames().size()));
    EXPECT_TRUE(wide) << "one map should be wider than the part drawn at once";
    EXPECT_TRUE(small) << "one map should be smaller than the view";
    // Written out here instead of taken from the generator, so dropping one of these maps fails
    // even when AllMapNames() shrinks with it.
    for (const char* standBy : {"泉州海港", "佛山大海", "黄河沙漠1", "华山山洞", "扬州客店", "华山村", "杭州青石大道1",
                                "扬州山路1", "扬州草地1", "无人岛"}) {
        EXPECT_FALSE(Member(std::string("GameData\\map\\") + standBy + "\\back.map").empty()) << standBy;
    }

    const std::vector<std::string> titles = Tokens(Member("GameData\\MapTitle\\Title.txt"));
    // Compared as a whole vector, so the key must also occur exactly once.
    EXPECT_EQ(Ints(titles, "nNum"), std::vector<int>{4});
    for (const std::string& plate : Values(titles, "name")) {
        SCOPED_TRACE(plate);
        EXPECT_TRUE(PngReadBack::Decode(Member("GameData\\MapTitle\\" + plate)).ok) << plate;
    }
}

TEST_F(GeneratedData, FightTablesPointAtFramesTheSheetsHold)
{
    const std::vector<std::string> list = Tokens(Member("GameData\\Fight\\Model.txt"));
    const std::vector<int> ids = Ints(list, "id");
    const std::vector<std::string> paths = Values(list, "path");
    ASSERT_EQ(static_cast<int>(ids.size()), Ints(list, "nums").at(0));
    ASSERT_EQ(paths.size(), ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        // The id has to equal the place in the table, since a gap or another order would pick the
        // wrong model.
        EXPECT_EQ(ids[i], static_cast<int>(i)) << "fighter models are picked by position";
        const std::string folder = "GameData\\Fight\\" + paths[i] + "\\";
        SCOPED_TRACE(folder);
        const int frames = Le(Member(folder + "fight.ini"), 0, 4);
        const std::vector<std::string> table = Tokens(Member(folder + "fight.txt"));
        const char* sections[] = {"defense", "attack", "magic", "faint"};
        // Four sections of five tokens each. The checks use the name, the first frame, the frames
        // per cycle and the positive number after them.
        ASSERT_EQ(table.size(), 4u * 5u);
        for (int s = 0; s < 4; ++s) {
            SCOPED_TRACE(sections[s]);
            EXPECT_EQ(table[5 * s], sections[s]);
            const int first = std::stoi(table[5 * s + 1]);
            const int perCycle = std::stoi(table[5 * s + 2]);
            EXPECT_GT(perCycle, 0);
            EXPECT_GT(std::stoi(table[5 * s + 3]), 0);
            // Defense and attack hold their cycle twice, once per direction; magic and faint hold
            // it once. From frame 6 with 4 frames per cycle, attack needs a sheet of 14 and magic
            // one of 10.
            const int directions = s < 2 ? 2 : 1;
            EXPECT_LE(first + directions * perCycle, frames) << sections[s];
        }
    }
    for (const std::string& map : {std::string("无人岛"), std::string("扬州客店")}) {
        SCOPED_TRACE(map);
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(testing::Message() << "Fight" << n);
            const PngReadBack background = PngReadBack::Decode(
                Member("GameData\\Fight\\map\\" + map + "\\Fight" + std::to_string(n) + ".png"));
            ASSERT_TRUE(background.ok);
            EXPECT_EQ(background.width, 384);
            EXPECT_EQ(background.height, 320);
        }
    }
}

TEST_F(GeneratedData, GroundObjectTableMatchesItsSheets)
{
    const std::vector<std::string> table = Tokens(Member("GameData\\Object\\Object.txt"));
    const std::vector<std::string> paths = Values(table, "path");
    const std::vector<int> frames = Ints(table, "frame");
    ASSERT_EQ(static_cast<int>(paths.size()), Ints(table, "nums").at(0));
    ASSERT_EQ(frames.size(), paths.size());
    ASSERT_EQ(Ints(table, "id").size(), paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        // The table may use fewer frames than the sheet holds, but not more.
        EXPECT_LE(frames[i], Le(Member("GameData\\Object\\" + paths[i] + ".ini"), 0, 4)) << paths[i];
        EXPECT_FALSE(Member("GameData\\Object\\" + paths[i] + ".png").empty());
    }
}

namespace {

// Most significant byte first, as MIDI files store their numbers, the reverse of Le. at() throws
// past the end, so a cut file fails the test instead of being read out of bounds.
uint32_t BigEndian(const std::vector<uint8_t>& bytes, std::size_t at, int size)
{
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) {
        value = value << 8 | bytes.at(at + i);
    }
    return value;
}

// Walks every event of a Standard MIDI File strictly; returns the number of
// note-on events with a velocity, or -1 at the first fault.
int CountNotes(const std::vector<uint8_t>& midi)
{
    // The header chunk is 14 bytes: the tag, a length that must be 6, and six bytes of data. The
    // size is tested first so that the reads after it stay in range.
    if (midi.size() < 14 || std::string(midi.begin(), midi.begin() + 4) != "MThd" || BigEndian(midi, 4, 4) != 6) {
        return -1;
    }
    const uint32_t tracks = BigEndian(midi, 10, 2);
    const uint32_t division = BigEndian(midi, 12, 2);
    // With its top bit set the division counts in SMPTE time instead of ticks per quarter note;
    // that form is refused, as is zero.
    if (tracks < 1 || tracks > 64 || division == 0 || (division & 0x8000) != 0) {
        return -1;
    }
    int notes = 0;
    std::size_t at = 14;
    for (uint32_t t = 0; t < tracks; ++t) {
        if (at + 8 > midi.size() || std::string(midi.begin() + at, midi.begin() + at + 4) != "MTrk") {
            return -1;
        }
        const std::size_t end = at + 8 + BigEndian(midi, at + 4, 4);
        if (end > midi.size()) {
            return -1;
        }
        at += 8;
        // Zero means that no status byte has been seen. It is reset for each track, since a
        // running status does not carry over.
        uint8_t status = 0;
        bool ended = false;
        while (at < end && !ended) {
            // Steps over the delta time, at most four bytes, where a set high bit announces
            // another. For 81 48 it reads both and leaves at on the event itself.
            for (int n = 0; n < 4 && (midi[at++] & 0x80) != 0; ++n) {
                if (at >= end) {
                    return -1;
                }
            }
            uint8_t b = midi.at(at);
            if (b == 0xFF) {
                const uint8_t type = midi.at(at + 1);
                const uint8_t length = midi.at(at + 2);
                ended = type == 0x2F;
                // Skips the FF, the type, the length byte and the data: FF 51 03 takes six bytes
                // in all. Type 2F is the end of the track and stops the loop.
                at += 3 + length;
                continue;
            }
            // A byte without the high bit is already data and uses the last status again, so at
            // stays on it. With no status before it, the track is faulty.
            if (b & 0x80) {
                status = b;
                ++at;
            } else if (status == 0) {
                return -1;
            }
            // Program change and channel pressure carry one data byte; the other messages are
            // stepped over as two.
            const int dataBytes = (status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0 ? 1 : 2;
            // A note-on with velocity 0 is a note-off in MIDI and is not counted.
            if ((status & 0xF0) == 0x90 && midi.at(at + 1) != 0) {
                ++notes;
            }
            at += dataBytes;
        }
        // The end event must come exactly where the stated track length ends. Anything left behind
        // it, or an event running past it, is a fault.
        if (!ended || at != end) {
            return -1;
        }
    }
    return notes;
}

} // namespace

TEST(GameDataSounds, EffectsAndSongsAreWhatThePlayersRead)
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& file : GameDataGenerator().ProgramFiles()) {
        files[file.name] = file.bytes;
    }
    for (const char* effect : {"Message.wav", "MsgSent.wav", "sfx_click.wav", "sfx_map.wav", "sfx_hit.wav",
                               "sfx_level.wav"}) {
        SCOPED_TRACE(effect);
        const std::vector<uint8_t>& wav = files[effect];
        // A missing effect is an empty vector here and stops at this line, before the header
        // fields are read. 44 bytes is the header alone, so there must be samples too.
        ASSERT_GT(wav.size(), 44u);
        EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
        const int channels = Le(wav, 22, 2);
        const int bits = Le(wav, 34, 2);
        EXPECT_EQ(channels, 1);
        EXPECT_EQ(Le(wav, 24, 4), 22050);
        // Bytes per sample frame: one channel of 16 bits gives 2.
        EXPECT_EQ(Le(wav, 32, 2), channels * bits / 8);
        EXPECT_EQ(bits, 16);
        // With 1000 bytes of samples the file is 1044 long, the data size is 1000 and the RIFF
        // size 1036, because that one leaves out its own tag and length.
        EXPECT_EQ(static_cast<std::size_t>(Le(wav, 40, 4)), wav.size() - 44);
        EXPECT_EQ(static_cast<std::size_t>(Le(wav, 4, 4)), wav.size() - 8);
    }
    int songs = 0;
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        if (name.rfind("sound\\", 0) == 0) {
            ++songs;
            // Both a faulty file, which gives -1, and a song without a sounding note fail here.
            EXPECT_GT(CountNotes(bytes), 0) << name;
        }
    }
    EXPECT_GE(songs, 2);
}

TEST(GameDataFixtures, SettingsFilesKeepTheirFieldsInPlace)
{
    auto fixtures = FixtureFiles();
    const std::vector<uint8_t>& cfg = fixtures["fixtures\\cfg\\client.cfg"];
    ASSERT_EQ(cfg.size(), 196u);
    // A string built from a pointer ends at the first zero byte, so each text field is checked
    // together with its terminator. The size assertion above keeps the fixed offsets within the
    // file.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cfg.data())), "10001");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cfg.data() + 88)), "127.0.0.1");
    EXPECT_EQ(Le(cfg, 152, 4), 1080);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(cfg.data() + 156)), "tester");
    EXPECT_EQ(cfg[184], 2);
    EXPECT_TRUE(std::all_of(cfg.begin() + 188, cfg.end(), [](uint8_t b) { return b == 0; }));

    const std::vector<uint8_t>& cut = fixtures["fixtures\\cfg\\client_short.cfg"];
    // The file must end inside the four bytes that start at 184, so the first of them is there but
    // the group is not complete.
    EXPECT_GT(cut.size(), 184u);
    EXPECT_LT(cut.size(), 188u);
    const std::vector<uint8_t>& full = fixtures["fixtures\\cfg\\client_long_account.cfg"];
    ASSERT_EQ(full.size(), 196u);
    // The text fills 40 bytes without a zero, and its terminator is the byte right after them.
    EXPECT_TRUE(std::none_of(full.begin(), full.begin() + 40, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(full[40], 0);
}
