/*
 * Checks room files and route search with real files in the temporary folder. The fixture's Load
 * writes INI text and reads it into table; Find runs a new finder and turns its route into names
 * and moves, which the tests compare. The player's objects and Mp decide which shared exits are
 * open. Loads that could hang run on a thread of their own, with a table that thread shares
 * ownership of.
 */
#include "pellor/automation/route/RouteFinder.h"
#include "pellor/automation/route/RoomTable.h"
#include "pellor/automation/route/tests/FinishesWithin.h"
#include "pellor/core/model/PlayerCharacter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

class Route : public ::testing::Test {
public:
    // The test's name and the process id go into the file name, so tests running at the same time
    // do not overwrite each other's file.
    Route()
        : path_(std::filesystem::temp_directory_path() /
                ("pellor_route_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
                 std::to_string(::getpid()) + ".ini"))
    {
    }
    ~Route() override { std::filesystem::remove(path_); }

    void Load(const std::string& text)
    {
        // The unnamed stream closes at the end of this statement, so the text is written out
        // before the table reads it. A failing ASSERT_TRUE leaves only this helper; the calling
        // test goes on.
        std::ofstream(path_, std::ios::binary) << text;
        ASSERT_TRUE(table.Load(path_.string()));
    }
    // Names along the route and the move into each room after the first.
    std::pair<Strings, Strings> Find(const std::string& from, const std::string& to, int flags = RouteFinder::kByName1)
    {
        // The finder owns the first room of the route and dies with this call, so names and moves
        // are copied into strings before returning.
        RouteFinder finder(table);
        const std::vector<RoomNode*> route = finder.FindRoute(from, to, player, flags);
        Strings names, moves;
        for (std::size_t i = 0; i < route.size(); ++i) {
            names.push_back(route[i]->name);
            // For the first move, route[0] is the finder's copy of the start room, so a shared
            // exit is found here as well.
            if (i > 0)
                moves.push_back(route[i - 1]->StepCommandTo(route[i]));
        }
        return {names, moves};
    }

    std::filesystem::path path_;
    RoomTable table;
    PlayerCharacter player;
};

TEST_F(Route, ExitsByNameOrByCommand)
{
    // The name "甲:x" is cut at its colon, which is why the room is found as 甲. 丙 enters the table
    // only through 乙's exit.
    Load("[setting]\nNum=2\n[1]\nNum=1\nName1=甲:x\nName2=甲屋\nout1=乙\n[2]\nNum=1\nName1=乙\nout1=丙:/east;/north\n");
    const auto [names, moves] = Find("甲", "丙");
    EXPECT_EQ(names, (Strings{"甲", "乙", "丙"}));
    EXPECT_EQ(moves, (Strings{"/go 乙", "/east;/north"}));
    EXPECT_EQ(Find("甲", "甲").first, Strings{"甲"});
    EXPECT_TRUE(Find("丙", "甲").first.empty()); // 丙 has no section: a dead end
    EXPECT_TRUE(Find("甲", "无").first.empty());
    EXPECT_EQ(table.FindRoomByName("甲")->name2, "甲屋");
}

TEST_F(Route, FewestMovesAndTheRoomQueuedFirstOnATie)
{
    // A: out1 B, out2 C; both reach D. The route goes by B, A's first exit.
    Load("[setting]\nNum=4\n[1]\nNum=2\nName1=A\nout1=B:/b\nout2=C:/c\n[2]\nNum=1\nName1=B\nout1=D:/bd\n"
         "[3]\nNum=1\nName1=C\nout1=D:/cd\n[4]\nNum=1\nName1=D\nout1=A:/da\n");
    EXPECT_EQ(Find("A", "D").second, (Strings{"/b", "/bd"}));
    // A later section of the same name replaces the first one.
    Load("[setting]\nNum=5\n[1]\nNum=2\nName1=A\nout1=B:/b\nout2=C:/c\n[2]\nNum=1\nName1=B\nout1=D:/bd\n"
         "[3]\nNum=1\nName1=C\nout1=D:/cd\n[4]\nNum=0\nName1=D\n[5]\nNum=0\nName1=B\n");
    // Section 5 empties B in place, so A still has its exit to B but nothing leads on from there,
    // and C is the only way to D.
    EXPECT_EQ(Find("A", "D").second, (Strings{"/c", "/cd"}));
}

TEST_F(Route, ATableLargerThanTwiceTheSectionsKeepsEveryRoom)
{
    // Two sections whose exits name twenty rooms without sections: a table
    // sized for 2 x Num + 1 rooms would have dropped most of them.
    std::string file = "[setting]\nNum=2\n[1]\nNum=1\nName1=起点\nout1=中转\n[2]\nNum=20\nName1=中转\n";
    for (int i = 1; i <= 20; ++i)
        file += "out" + std::to_string(i) + "=房" + std::to_string(i) + ":/to" + std::to_string(i) + "\n";
    Load(file);
    // Twenty destinations plus the two rooms with sections.
    EXPECT_EQ(table.Rooms().size(), 22u);
    EXPECT_EQ(Find("起点", "房20").second, (Strings{"/go 中转", "/to20"}));
}

TEST_F(Route, ALongChainIsSearchedWhole)
{
    std::string file = "[setting]\nNum=300\n";
    // Each room leads to the next and back to the one before, and R1's second exit leads to
    // itself, so the search must not queue a room twice. R301 exists only as an exit of R300.
    for (int i = 1; i <= 300; ++i)
        file += "[" + std::to_string(i) + "]\nNum=2\nName1=R" + std::to_string(i) + "\nout1=R" + std::to_string(i + 1) +
                ":/n\nout2=R" + std::to_string(i > 1 ? i - 1 : 1) + ":/s\n";
    Load(file);
    EXPECT_EQ(Find("R1", "R301").first.size(), 301u);
}

TEST_F(Route, SharedExitsNeedTheItemAndTheMp)
{
    Load("[setting]\nNum=3\nsharenum=2\n[1]\nNum=1\nName1=城\nout1=路:/w\n[2]\nNum=1\nName1=路\nout1=山:/w\n"
         "[3]\nNum=0\nName1=山\n[Share_1]\nobj=tie\ncmd=/fly\nout=山\nmp=100\n[Share_2]\nobj=tie\ncmd=/x\nout=无处\n");
    GameObject tie;
    tie.Id = 5;
    tie.IdText = "tie";
    player.Objects.push_back(tie);
    player.Mp = 100;
    // One shared move beats two walked ones. The item becomes the target first, then its command
    // follows.
    EXPECT_EQ(Find("城", "山").second, Strings{"/t tie;/fly"});
    EXPECT_EQ(Find("城", "山", RouteFinder::kByName1 | RouteFinder::kWalkOnly).second, (Strings{"/w", "/w"}));
    // One short of the required 100, so the route falls back to walking; losing the item does the
    // same below.
    player.Mp = 99;
    EXPECT_EQ(Find("城", "山").second, (Strings{"/w", "/w"}));
    player.Mp = 100;
    player.Objects.clear();
    EXPECT_EQ(Find("城", "山").second, (Strings{"/w", "/w"}));
    // A search never changes the table's own rooms.
    EXPECT_EQ(table.FindRoomByName("城")->neighbours.size(), 1u);
    // The second shared exit names a place that is no room, and the searches must not have added
    // it.
    EXPECT_EQ(table.FindRoomByName("无处"), nullptr);
}

TEST_F(Route, HugeCountsReadOnlyWhatTheFileHolds)
{
    // Counts far beyond the three rooms, exits and shared exits written: the
    // load does as much work as the file has lines and reserves nothing
    // for rooms that are not there.
    std::ofstream(path_, std::ios::binary)
        << "[setting]\nNum=2000000000\nsharenum=2000000000\n"
           "[1]\nNum=2147483647\nName1=甲\nout1=乙\nout3=丙:/c\nout2147483647=丁:/d\n"
           "[2]\nNum=1\nName1=乙\nout1=甲:/back\nout2=丙:/no\n"
           "[2000000000]\nNum=0\nName1=远\n[2000000001]\nName1=过\n"
           "[Share_1]\nobj=tie\ncmd=/fly\nout=远\n[Share_2000000000]\nobj=tie\ncmd=/far\nout=甲\n";
    // The thread may outlive the test if the load overruns, so it shares ownership of the table
    // and takes its own copy of the path.
    auto huge = std::make_shared<RoomTable>();
    const std::string path = path_.string();
    ASSERT_TRUE(FinishesWithin(std::chrono::seconds(1), [huge, path] { huge->Load(path); }))
        << "the load did not end within a second";
    Strings names;
    // Section 1 appends 乙, 丙 and 丁 through its exits and then 甲 itself; section 2 only fills the
    // existing 乙. 过 is missing because 2000000001 lies past Num.
    for (const auto& room : huge->Rooms())
        names.push_back(room->name);
    // Exit destinations join the table before the room that names them.
    EXPECT_EQ(names, (Strings{"乙", "丙", "丁", "甲", "远"}));
    // A small capacity shows that the written count was not used to reserve space: only three room
    // sections qualify, and the vector grows a little from there.
    EXPECT_LT(huge->Rooms().capacity(), 16u);
    const RoomNode* first = huge->FindRoomByName("甲");
    // out2 is missing from the file, and the gap neither ends the list nor leaves an empty
    // command.
    EXPECT_EQ(first->commands, (Strings{"/go 乙", "/c", "/d"}));
    // A room's Num still ends its exits: 乙's second exit is past its count.
    EXPECT_EQ(huge->FindRoomByName("乙")->commands, Strings{"/back"});
    ASSERT_EQ(huge->SharedExits().size(), 2u);
    EXPECT_LT(huge->SharedExits().capacity(), 16u);
    EXPECT_EQ(huge->SharedExits()[0]->cmd, "/fly");
    EXPECT_EQ(huge->SharedExits()[1]->cmd, "/far");
}

TEST_F(Route, CountsStillEndWhatIsRead)
{
    // "a gap" shows that rooms follow their numbers and not their place in the file, and "leading
    // zero" that [01] is not read as section 1.
    struct Case {
        const char* name;
        const char* file;
        Strings rooms;
        std::size_t shared;
    } cases[] = {
        {"rooms past Num", "[setting]\nNum=1\n[1]\nName1=甲\n[2]\nName1=乙\n", {"甲"}, 0},
        {"no Num", "[setting]\n[1]\nName1=甲\n", {}, 0},
        {"negative Num", "[setting]\nNum=-5\n[1]\nName1=甲\n", {}, 0},
        {"a gap", "[setting]\nNum=3\n[3]\nName1=丙\n[1]\nName1=甲\n", {"甲", "丙"}, 0},
        {"leading zero", "[setting]\nNum=9\n[01]\nName1=甲\n[9]\nName1=九\n", {"九"}, 0},
        {"exits past the room's Num", "[setting]\nNum=1\n[1]\nNum=1\nName1=甲\nout2=乙\n", {"甲"}, 0},
        {"shared past sharenum", "[setting]\nsharenum=1\n[Share_1]\nout=a\n[Share_2]\nout=b\n", {}, 1},
        {"no sharenum", "[setting]\n[Share_1]\nout=a\n", {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reuses one table for all cases, so rooms left over from the case before would show up as
        // a mismatch.
        Load(c.file);
        Strings names;
        for (const auto& room : table.Rooms())
            names.push_back(room->name);
        EXPECT_EQ(names, c.rooms);
        EXPECT_EQ(table.SharedExits().size(), c.shared);
    }
}

TEST_F(Route, AnUnreadableFileKeepsTheOldTable)
{
    Load("[setting]\nNum=1\n[1]\nNum=0\nName1=甲\n");
    EXPECT_FALSE(table.Load(path_.string() + ".missing"));
    EXPECT_NE(table.FindRoomByName("甲"), nullptr);
}

TEST_F(Route, OnlyARegularFileIsARoomFile)
{
    // A pipe would block the load for good; a folder holds no rooms.
    const std::string pipe = path_.string() + ".pipe";
    const std::string folder = path_.string() + ".dir";
    // Opening a pipe for reading normally waits for a writer, and none comes here, so the load has
    // to turn the path down before opening it.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::create_directories(folder);
    for (const std::string& path : {pipe, folder}) {
        SCOPED_TRACE(path);
        auto special = std::make_shared<RoomTable>();
        // Starts as true, so the final check passes only if the load really ran and answered
        // false.
        auto loaded = std::make_shared<bool>(true);
        EXPECT_TRUE(FinishesWithin(std::chrono::seconds(1), [special, loaded, path] { *loaded = special->Load(path); }))
            << "the load did not end within a second";
        EXPECT_FALSE(*loaded);
    }
    // The fixture's destructor removes only path_, so these two are cleared away here.
    std::filesystem::remove(pipe);
    std::filesystem::remove(folder);
}

} // namespace

}  // namespace pellor
