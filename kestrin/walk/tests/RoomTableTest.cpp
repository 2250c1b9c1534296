/*
 * Feeds small room files as text to RoomTable and checks parsing, route search and place lookup.
 * Each test loads a table first and then queries it, through FindRoute for shortest routes by name
 * or alias, or through ResolvePlace for names typed in part. The size tests also look into the
 * parsed rooms to see where names and exit lists are cut.
 */
#include "kestrin/walk/RoomTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kestrin {

namespace {

using Route = std::vector<std::string>;

// An empty route means that none was found, whether an end is unknown or the exits do not connect.
struct RouteCase {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    Route route;
};

// A reaches D through B or through C in two steps, and D leads back only to A. That gives one pair
// of equal routes and one-way exits to test.
constexpr const char* kRing =
    "[1]\nName1=A\nOut1=B\nOut2=C\n"
    "[2]\nName1=B\nOut1=D\n"
    "[3]\nName1=C\nOut1=D\n"
    "[4]\nName1=D\nOut1=A\n";

TEST(RoomTableTest, RouteTable)
{
    // Where a later section repeats the name A, its exits replace the earlier ones: A then leads
    // only to C, and B can no longer be reached.
    const RouteCase cases[] = {
        {"first exit wins among equal routes", kRing, "A", "D", {"A", "B", "D"}},
        {"start equals goal", kRing, "B", "B", {"B"}},
        {"one-way exit back the long way", kRing, "D", "C", {"D", "A", "C"}},
        {"one-way exit has no way back", "[1]\nName1=A\nOut1=B\n[2]\nName1=B\n", "B", "A", {}},
        {"unknown goal", kRing, "A", "Z", {}},
        {"unknown start", kRing, "Z", "A", {}},
        {"alias reaches the same exits", "[1]\nName1=Gate\nName2=g01\nOut1=Road\n[2]\nName1=Road\n", "g01", "Road",
         {"g01", "Road"}},
        {"alias as a goal", "[1]\nName1=A\nOut1=bb\n[2]\nName1=B\nName2=bb\n", "A", "bb", {"A", "bb"}},
        {"exit to a room not in the table is skipped", "[1]\nName1=A\nOut1=X\nOut2=B\n[2]\nName1=B\n", "A", "B",
         {"A", "B"}},
        {"later section with the same name replaces exits",
         "[1]\nName1=A\nOut1=B\n[2]\nName1=A\nOut1=C\n[3]\nName1=B\n[4]\nName1=C\n", "A", "B", {}},
        {"header without a digit is ignored", "[1]\nName1=A\nOut1=B\n[Room]\nName1=B\nOut1=A\n", "A", "B", {}},
        {"unclosed header is ignored", "[1]\nName1=A\nOut1=B\n[2\nName1=B\n", "A", "B", {}},
        {"keys in any letter case and order, blanks trimmed",
         "  [7x]  \r\n\tOUT3 = B \r\nname1\t=\tA\r\n[8]\r\nNAME1=B\r\n", "A", "B", {"A", "B"}},
    };
    for (const RouteCase& c : cases) {
        SCOPED_TRACE(c.name);
        RoomTable t;
        t.LoadText(c.file);
        EXPECT_EQ(t.FindRoute(c.from, c.to), c.route);
    }
}

TEST(RoomTableTest, LongLinesAreReadWholeAndTheTableGrows)
{
    // A line far over 511 bytes is one line, not a key line plus a stray rest.
    const std::string padding(700, ' ');
    // "Out1=" and 506 letters fill exactly 511 bytes, so a reader taking 511 bytes at a time would
    // see "Name1=Bogus" as a line of its own.
    std::string file = "[1]\nName1=A" + padding + "\nOut1=" + std::string(506, 'q') + "Name1=Bogus\nOut2=B\n";
    // More rooms than the old fixed table held: none is dropped.
    for (int i = 0; i < 5000; ++i)
        file += "[" + std::to_string(i + 2) + "]\nName1=R" + std::to_string(i) + "\nOut1=R" + std::to_string(i + 1) + "\n";
    // B comes last in the file though A's exit names it first, so exits have to be matched after
    // all rooms are read.
    file += "[9999]\nName1=B\nOut1=R0\n";
    RoomTable t;
    ASSERT_TRUE(t.LoadText(file));
    EXPECT_EQ(t.FindRoomEntry("Bogus"), -1);
    EXPECT_EQ(t.FindRoomEntry("A"), 0);
    EXPECT_EQ(t.Count(), 5002u);  // A, R0..R4999 and B
    const Route route = t.FindRoute("A", "R4999");
    // The route passes through every room: A, B and the 5000 rooms R0 to R4999. A's other exit,
    // the long name, leads to no room.
    ASSERT_EQ(route.size(), 5002u);
    EXPECT_EQ(route[1], "B");
    ASSERT_EQ(t.Rooms()[0].exits.size(), 2u);
    // The overlong exit is kept, cut to the name limit, rather than dropped.
    EXPECT_EQ(t.Rooms()[0].exits[0].size(), RoomTable::kNameMax);
}

TEST(RoomTableTest, NamesAndExitsAreCutOnCharactersAndExitsCapped)
{
    std::string file = "[1]\nName1=xy";
    for (int i = 0; i < 40; ++i)
        file += "村";  // 2 + 80 bytes: the cut at 63 may not split one
    file += "\n";
    for (int i = 0; i < 40; ++i)
        file += "Out" + std::to_string(i) + "=E" + std::to_string(i) + "\n";
    file += "Out99=\n";
    RoomTable t;
    ASSERT_TRUE(t.LoadText(file));
    const RoomEntry& r = t.Rooms().at(0);
    // "xy" and 30 two-byte characters make 62 bytes; one more character would need 64, past the
    // limit of 63.
    EXPECT_EQ(r.name.size(), 62u);
    ASSERT_EQ(r.exits.size(), RoomTable::kExitMax);
    // The first 32 exits, E0 to E31, are kept in file order and the later ones dropped.
    EXPECT_EQ(r.exits.back(), "E31");
}

TEST(RoomTableTest, ResolvePlace)
{
    RoomTable t;
    std::string file;
    const char* names[] = {"扬州城北门", "扬州城南门", "扬州城东门", "扬州城西门", "扬州客栈", "扬州钱庄", "扬州武馆",
                           "长安", "村口"};
    int n = 1;
    for (const char* name : names)
        file += "[" + std::to_string(n++) + "]\nName1=" + name + "\n";
    ASSERT_TRUE(t.LoadText(file));
    std::string resolved;
    std::vector<std::string> candidates;

    // Seven names contain 扬州, but the count stops at 6 and the list at five: a count one above the
    // list size tells the caller that there are more matches than shown.
    EXPECT_EQ(t.ResolvePlace("扬州", resolved, candidates), 6);
    EXPECT_EQ(candidates.size(), 5u);
    EXPECT_EQ(candidates.front(), "扬州城北门");

    EXPECT_EQ(t.ResolvePlace("长安", resolved, candidates), 1);
    EXPECT_EQ(resolved, "长安");
    // A part from the middle or end of a name is enough when only one room has it, and the full
    // name is returned.
    EXPECT_EQ(t.ResolvePlace("客栈", resolved, candidates), 1);
    EXPECT_EQ(resolved, "扬州客栈");
    EXPECT_EQ(t.ResolvePlace("洛阳", resolved, candidates), 0);
    // An empty text counts as no match, although it is part of every name.
    EXPECT_EQ(t.ResolvePlace("", resolved, candidates), 0);

    // "村口" is B4 E5 BF DA; the bytes E5 BF straddle its two characters
    // and, read as a character, are another one (蹇): no match.
    EXPECT_EQ(t.ResolvePlace("\xE5\xBF", resolved, candidates), 0);
}

TEST(RoomTableTest, ResolvePlaceAfterAStrayLeadByte)
{
    // A lead byte before '2' is a byte of its own: "2号房" starts on the
    // next character and is found.
    RoomTable t;
    // The literal is split because a hex escape takes in every hex digit after it, and would
    // swallow the 2.
    ASSERT_TRUE(t.LoadText("[1]\nName1=\xF4" "2号房\n[2]\nName1=长安\n"));
    std::string resolved;
    std::vector<std::string> candidates;
    EXPECT_EQ(t.ResolvePlace("2号房", resolved, candidates), 1);
    // The name comes back byte for byte as in the table, stray byte included, so it can be used to
    // look the room up.
    EXPECT_EQ(resolved, "\xF4" "2号房");
}

} // namespace

}  // namespace kestrin
