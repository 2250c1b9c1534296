// Reads the generated GameData tree the way the client does: every file from the
// loose tree and from an archive-only folder must give the generator's bytes, and
// every picture and sheet must load the same from both.
#include "kestrin/view/AnimateSprite.h"
#include "kestrin/view/EngineState.h"
#include "tools/GameDataGenerator.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/view/PackIndex.h"
#include "platform/fs/ProgramFolder.h"
#include "kestrin/view/ResourceFile.h"
#include "kestrin/view/XBitmap.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <cstring>
#include <filesystem>
#include <string>
#include <map>

namespace kestrin {
using namespace ::platform;

namespace {

// The parameter is a suffix appended to SUITE_GAMEDATA_DIR, so "" reads the tree itself and
// "/packed" the folder below it.
class GeneratedDataTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
        // The override comes before LoadPackIndex so that the index is built from this parameter's
        // folder. An archive or index left by an earlier test is dropped in between.
        ProgramFolder::Override(std::string(SUITE_GAMEDATA_DIR) + GetParam());
        ClosePackFile();
        ClearIndex();
        ASSERT_TRUE(LoadPackIndex());
    }
    void TearDown() override
    {
        ClosePackFile();
        ClearIndex();
        ProgramFolder::Override({});
    }
    static void ClearIndex()
    {
        // The index holds owning raw pointers, so each entry is deleted before clear() drops the
        // pointers; without the clear, the next test would walk freed entries.
        for (PackEntry* e : theEngine.packIndex)
            delete e;
        theEngine.packIndex.clear();
    }
};

bool EndsWith(const std::string& s, const char* tail)
{
    std::size_t n = std::strlen(tail);
    // The length test comes first because s.size() - n is unsigned: for "a.c" and ".png", 3 - 4
    // would wrap to a huge position and compare would throw.
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

TEST_P(GeneratedDataTest, EveryFileReadsBackAsGenerated)
{
    std::vector<GameDataGenerator::File> files = GameDataGenerator().Generate();
    ASSERT_FALSE(files.empty());
    int pictures = 0, sheets = 0;
    for (const auto& f : files) {
        SCOPED_TRACE(f.name);
        ResourceFile r;
        ASSERT_TRUE(r.Open(f.name.c_str())) << f.name;
        // Equal sizes are asserted, not just expected, because the memcmp below reads
        // f.bytes.size() bytes from r and must not run past its data.
        ASSERT_EQ(r.GetSize(), static_cast<int32_t>(f.bytes.size())) << f.name;
        // An empty file passes on its size alone, which keeps memcmp away from a data pointer that
        // may be null.
        EXPECT_TRUE(f.bytes.empty() || std::memcmp(r.Data(), f.bytes.data(), f.bytes.size()) == 0) << f.name;
        if (EndsWith(f.name, ".png")) {
            XBitmap b;
            EXPECT_TRUE(b.LoadPng(f.name.c_str())) << f.name;
            pictures += b.PixelCount() > 0;
        }
        if (EndsWith(f.name, ".ini") && f.bytes.size() == 8) {
            AnimateSprite s;
            EXPECT_TRUE(s.Load(f.name.c_str())) << f.name;
            EXPECT_GT(s.FrameCount(), 0) << f.name;
            sheets += s.Pixels() != nullptr;
        }
    }
    // Totals above zero prove that the loop met pictures and sheets; without these checks a tree
    // holding neither would pass.
    EXPECT_GT(pictures, 0);
    EXPECT_GT(sheets, 0);
    int packed = 0;
    // An entry counts only if it is flagged compressed and its two lengths differ, so a flagged
    // entry of equal lengths does not satisfy the check.
    for (const PackEntry* e : theEngine.packIndex)
        packed += e->compressed != 0 && e->storedLength != e->unpackedLength;
    EXPECT_GT(packed, 0) << "no LZW member was read";
}

// The generator's odd pictures and archives, written by code of its own, read by
// the client's loaders.
class GeneratedFixtureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/kestrinfixtureXXXXXX";
        scratch = ::mkdtemp(tmpl);
        ClosePackFile();
    }
    void TearDown() override
    {
        ClosePackFile();
        ClearIndex();
        ProgramFolder::Override({});
        std::filesystem::remove_all(scratch);
    }
    static void ClearIndex()
    {
        for (PackEntry* e : theEngine.packIndex)
            delete e;
        theEngine.packIndex.clear();
    }
    // A program folder whose data.pk is the named fixture archive.
    bool UsePack(const char* fixture)
    {
        // The old archive is closed and its index dropped before data.pk is overwritten, so no
        // entry describes the previous fixture. The result is LoadPackIndex's own, and false can
        // still leave entries behind.
        ClosePackFile();
        ClearIndex();
        std::filesystem::copy_file(std::string(SUITE_GAMEDATA_DIR) + "/fixtures/pk/" + fixture, scratch + "/data.pk",
                                   std::filesystem::copy_options::overwrite_existing);
        ProgramFolder::Override(scratch);
        return LoadPackIndex();
    }
    std::string scratch;
};

TEST_F(GeneratedFixtureTest, OddPicturesLoadOrFailAsTheirNamesSay)
{
    ProgramFolder::Override(SUITE_GAMEDATA_DIR);
    // first is the expected top left pixel as alpha, red, green, blue: 10, 20, 30 gives 0A, 14,
    // 1E. A 0 means that the pixel is not compared.
    struct { const char* name; bool loads; uint32_t first; } cases[] = {
        {"rgb_10_20_30.png", true, 0xFF0A141E},  {"rgba_alpha0.png", true, 0x000A141E},
        {"rgb16_10_20_30.png", true, 0xFF0A141E}, {"palette_trns.png", true, 0},
        {"palette_opaque.png", true, 0},          {"gray8.png", false, 0},
        {"gray_alpha.png", false, 0},             {"truncated.png", false, 0},
        {"not_png.png", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XBitmap b;
        EXPECT_EQ(b.LoadPng((std::string("fixtures\\png\\") + c.name).c_str()), c.loads) << c.name;
        EXPECT_EQ(b.Pixels() != nullptr, c.loads) << c.name;
        if (c.first) {
            ASSERT_NE(b.Pixels(), nullptr) << c.name;
            EXPECT_EQ(b.Pixels()[0], c.first) << c.name;
        }
    }
}

TEST_F(GeneratedFixtureTest, EdgeArchiveMembers)
{
    ASSERT_TRUE(UsePack("edge.pk"));
    // A null want means that Open must fail.
    struct { const char* name; const char* want; } cases[] = {
        {"DUP/first.txt", "first"}, // the earlier of two names that differ in case and separator
        {"flag_equal.bin", "ABCD"}, {"stored_longer.bin", "ABC"}, {"abab.txt", "ABAB"},
        {"aaa.txt", "AAA"},         {"zero.bin", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceFile r;
        EXPECT_EQ(r.Open(c.name), c.want != nullptr) << c.name;
        if (c.want) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), static_cast<std::size_t>(r.GetSize())),
                      c.want)
                << c.name;
        }
    }
}

TEST_F(GeneratedFixtureTest, BrokenArchivesKeepTheRecordsReadBeforeTheFault)
{
    // entries is the index size left after the failed load, and one the expected text of one.txt,
    // or null where opening it must fail.
    struct { const char* pack; std::size_t entries; const char* one; } cases[] = {
        {"count0.pk", 0, nullptr},
        {"count_minus1.pk", 0, nullptr},
        {"count200001.pk", 0, nullptr},
        {"count200000_two_records.pk", 2, "one"}, // the index ends early: both records stay
        {"truncated_entry.pk", 1, nullptr},       // the first record stays, its bytes are cut off
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pack);
        EXPECT_FALSE(UsePack(c.pack));
        EXPECT_EQ(theEngine.packIndex.size(), c.entries);
        ResourceFile r;
        EXPECT_EQ(r.Open("one.txt"), c.one != nullptr);
        if (c.one) {
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Data()), static_cast<std::size_t>(r.GetSize())),
                      c.one);
        }
    }
}

// The names come from the index, 0 or 1, because "/packed" holds a character that googletest does
// not allow in test names.
INSTANTIATE_TEST_SUITE_P(Folders, GeneratedDataTest, ::testing::Values("", "/packed"),
                         [](const auto& info) { return std::string(info.index ? "ArchiveOnly" : "LooseAndArchive"); });

} // namespace

}  // namespace kestrin
