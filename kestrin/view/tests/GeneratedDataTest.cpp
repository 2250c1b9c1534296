// Reads the generated GameData tree the way the client does: every file from the
// loose tree and from an archive-only folder must give the generator's bytes, and
// every picture and sheet must load the same from both.
#include "AnimateSprite.h"
#include "EngineState.h"
#include "GameDataGenerator.h"
#include "PackEntry.h"
#include "PackIndex.h"
#include "ProgramFolder.h"
#include "ResourceFile.h"
#include "XBitmap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

class GeneratedDataTest : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override
    {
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
        for (PackEntry* e : theEngine.packIndex)
            delete e;
        theEngine.packIndex.clear();
    }
};

bool EndsWith(const std::string& s, const char* tail)
{
    std::size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

TEST_P(GeneratedDataTest, EveryFileReadsBackAsGenerated)
{
    std::vector<GameDataGenerator::File> files = GameDataGenerator().Generate();
    ASSERT_FALSE(files.empty());
    int pictures = 0, sheets = 0;
    for (const auto& f : files) {
        ResourceFile r;
        ASSERT_TRUE(r.Open(f.name.c_str())) << f.name;
        ASSERT_EQ(r.GetSize(), static_cast<int32_t>(f.bytes.size())) << f.name;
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
    EXPECT_GT(pictures, 0);
    EXPECT_GT(sheets, 0);
    int packed = 0;
    for (const PackEntry* e : theEngine.packIndex)
        packed += e->compressed != 0 && e->storedLength != e->unpackedLength;
    EXPECT_GT(packed, 0) << "no LZW member was read";
}

INSTANTIATE_TEST_SUITE_P(Folders, GeneratedDataTest, ::testing::Values("", "/packed"),
                         [](const auto& info) { return std::string(info.index ? "ArchiveOnly" : "LooseAndArchive"); });

} // namespace
