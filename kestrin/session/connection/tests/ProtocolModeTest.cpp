/*
 * Checks how GameConnection chooses its scramble mode: 1 when the server name contains certain
 * byte sequences or a marker file lies in the program folder, otherwise 0. SetServerName makes the
 * choice from the new name, ChooseScrambleMode repeats it for the current one, and SetScrambleMode
 * sets the mode directly. The file tests run with temporary program and working folders, so a
 * marker elsewhere on the machine does not affect them.
 */
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "kestrin/session/connection/GameConnection.h"
#include "platform/fs/ProgramFolder.h"

namespace kestrin {
using namespace ::platform;

namespace {

struct NameCase {
    const char* text;
    bool graphic;
};

// The text may be null and may hold bytes that are not valid UTF-8, so only the expected mode is
// printed.
void PrintTo(const NameCase& c, std::ostream* os) { *os << (c.graphic ? "graphic" : "standard"); }

class GraphicName : public ::testing::TestWithParam<NameCase> {};

TEST_P(GraphicName, IsRecognised)
{
    EXPECT_EQ(GameConnection::IsGraphicServerName(GetParam().text), GetParam().graphic)
        << (GetParam().text ? GetParam().text : "(none)");
}

// Names are matched as bytes, without knowing their encoding. The last two rows are the same name,
// yet only its GBK form counts as graphic.
INSTANTIATE_TEST_SUITE_P(Protocol, GraphicName,
                         ::testing::Values(NameCase{nullptr, false}, NameCase{"", false},
                                           NameCase{"\xB1\xEA\xD7\xBC\xB7\xFE", false},            // 标准服 GBK
                                           NameCase{"\xCD\xBC\xCE\xC4\xB7\xFE", true},             // 图文服 GBK
                                           NameCase{"1\xCD\xBC\xCE\xC4\xB7\xFE-a", true},          // inside a name
                                           NameCase{"\xE5\x9B\xBE\xE6\x96\x87\xE6\x9C\x8D", true}, // 图文服 UTF-8
                                           NameCase{"\xCD\xBC\xCF\xF1\xB7\xFE", true},             // 图像服 GBK
                                           NameCase{"\xE5\x9B\xBE\xE5\x83\x8F\xE6\x9C\x8D", false})); // 图像服 UTF-8

// Runs a test with a fresh program folder, the one the marker file is looked for in,
// and another fresh folder as the working folder.
class ScrambleMode : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be read before the working folder changes, as TearDown returns to it.
        old_ = std::filesystem::current_path();
        dir_ = MakeFolder();
        work_ = MakeFolder();
        ProgramFolder::Override(dir_.string());
        std::filesystem::current_path(work_);
    }
    void TearDown() override
    {
        // Leaves the temporary folder before it is deleted; otherwise later tests would run in a
        // working folder that no longer exists.
        std::filesystem::current_path(old_);
        ProgramFolder::Override({});
        std::filesystem::remove_all(dir_);
        std::filesystem::remove_all(work_);
    }
    static std::filesystem::path MakeFolder()
    {
        // mkdtemp writes the final name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/conn-mode-XXXXXX";
        const char* made = mkdtemp(tmpl);
        EXPECT_NE(made, nullptr);
        return made ? made : "/tmp";
    }
    // The file stays empty because its presence alone switches the mode. The function returns
    // void, as ASSERT_NE requires.
    static void PutMarker(const std::filesystem::path& at)
    {
        std::FILE* f = std::fopen(at.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fclose(f);
    }
    std::filesystem::path old_, dir_, work_;
};

TEST_F(ScrambleMode, FollowsTheServerName)
{
    GameConnection c;
    c.SetServerName("\xCD\xBC\xCF\xF1\xB7\xFE"); // 图像服
    EXPECT_EQ(c.ScrambleMode(), 1);
    c.SetServerName("\xB1\xEA\xD7\xBC\xB7\xFE");
    EXPECT_EQ(c.ScrambleMode(), 0);
    // A null name is stored as an empty string and gives the standard mode.
    c.SetServerName(nullptr);
    EXPECT_STREQ(c.ServerName(), "");
    EXPECT_EQ(c.ScrambleMode(), 0);
}

TEST_F(ScrambleMode, MarkerFileForcesTheGraphicModeForEveryServer)
{
    const std::filesystem::path marker = dir_ / GameConnection::kForceGraphicFile;
    PutMarker(marker);
    GameConnection c;
    c.SetServerName("\xB1\xEA\xD7\xBC\xB7\xFE");
    EXPECT_EQ(c.ScrambleMode(), 1);
    c.SetServerName("");
    EXPECT_EQ(c.ScrambleMode(), 1);
    std::filesystem::remove(marker);
    // Looks for the marker again although the name has not changed.
    c.ChooseScrambleMode();
    EXPECT_EQ(c.ScrambleMode(), 0);
}

TEST_F(ScrambleMode, MarkerIsLookedForBesideTheProgramNotInTheWorkingFolder)
{
    PutMarker(work_ / GameConnection::kForceGraphicFile);
    GameConnection c;
    c.SetServerName("\xB1\xEA\xD7\xBC\xB7\xFE");
    EXPECT_EQ(c.ScrambleMode(), 0) << "a marker in the working folder is not the program's";
    // Found as other program files are, without regard to letter case.
    PutMarker(dir_ / "Force_Tuwen_Crypto");
    c.ChooseScrambleMode();
    EXPECT_EQ(c.ScrambleMode(), 1);
}

TEST_F(ScrambleMode, ServerNameIsCutAt63BytesNeverInsideACharacter)
{
    GameConnection c;
    // After "ab" each two-byte character starts at an even offset, so one occupies offsets 62 and
    // 63. Cutting at 63 bytes would keep only its first half, and the name therefore ends at 62.
    // The plain name of 70 letters below uses all 63 bytes.
    std::string name = "ab"; // byte 63 would split a character
    for (int i = 0; i < 40; ++i)
        name += "\xCD\xBC";
    c.SetServerName(name.c_str());
    EXPECT_EQ(std::string(c.ServerName()), name.substr(0, 62));
    c.SetServerName(std::string(70, 'x').c_str());
    EXPECT_EQ(std::string(c.ServerName()), std::string(63, 'x'));
}

TEST(ProtocolScrambleMode, AnyNonZeroFlagIsOne)
{
    GameConnection c;
    // 7 and -1 show that the flag is reduced to 0 or 1 and not stored as given.
    for (int flag : {0, 1, 7, -1}) {
        SCOPED_TRACE(testing::Message() << "flag " << flag);
        c.SetScrambleMode(flag);
        EXPECT_EQ(c.ScrambleMode(), flag ? 1 : 0);
    }
}

} // namespace

}  // namespace kestrin
