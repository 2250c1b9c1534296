/*
 * Checks how WebMap scans its JSON text into a fixed table of nodes, and how it picks and opens
 * the file. Most tests build a small text, load it with LoadText and then read the nodes by index
 * or look them up by name. The file is UTF-8 while names are looked up in the encoding of the
 * program's plain literals, so loading includes a conversion. The last test goes through
 * LoadWebMap with real temporary files.
 */
#include "kestrin/walk/WebMap.h"
#include "platform/text/tests/CommaLocale.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace kestrin {
using namespace ::platform;

namespace {

// A u8 literal has UTF-8 bytes whatever encoding plain literals use; the cast only lets
// std::string take them.
std::string U8(const char8_t* s)
{
    return reinterpret_cast<const char*>(s);
}

// Inserts its parts unescaped, so neighbours must arrive already quoted and separated by commas.
// Each node ends with a comma, even the last one in a text, and the scanner has to accept that.
std::string NodeJson(const std::string& name, float x, float y, const std::string& neighbours)
{
    return "{\"n\":\"" + name + "\",\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"e\":[" +
           neighbours + "]},";
}

TEST(WebMapTest, ScansNodesAndResolvesNeighbours)
{
    // The text opens with a UTF-8 byte order mark, which must not hide the first node.
    const std::string text = "\xEF\xBB\xBF[" + NodeJson(U8(u8"村口"), 0.1f, 0.2f, U8(u8"\"小路\",\"没有的\"")) +
                             NodeJson(U8(u8"小路"), 0.1f, 0.1f, U8(u8"\"村口\"")) +
                             "{\"n\":\"\\u6751\",\"y\":-1.5e-1,\"x\":+2,\"e\" :[\"村口\"]}]";
    WebMap m;
    ASSERT_TRUE(m.LoadText(text));
    ASSERT_EQ(m.Count(), 3);
    const int village = m.FindMapNode("村口"), road = m.FindMapNode("小路"), escaped = m.FindMapNode("\\u6751");
    EXPECT_EQ(village, 0);
    EXPECT_EQ(road, 1);
    EXPECT_EQ(escaped, 2);
    EXPECT_FLOAT_EQ(m.Node(0).y, 0.2f);
    EXPECT_FLOAT_EQ(m.Node(2).x, 2.0f);
    EXPECT_FLOAT_EQ(m.Node(2).y, -0.15f);
    EXPECT_EQ(m.Node(2).neighbourCount, 0);  // "e" with a blank before the colon is not a key
    ASSERT_EQ(m.Node(0).neighbourCount, 2);
    EXPECT_EQ(m.Node(0).neighbourIndices[0], road);
    EXPECT_STREQ(m.Node(0).neighbourNames[1], "没有的");
    // A neighbour missing from the map keeps its name and its place in the list, with index -1.
    EXPECT_EQ(m.Node(0).neighbourIndices[1], -1);
    EXPECT_EQ(m.FindMapNode(""), -1);
    EXPECT_EQ(m.FindMapNode("后院"), -1);
    // The second argument wins when it names a node; otherwise the first is used.
    EXPECT_EQ(m.CurrentMapNode("小路", "cunkou"), road);
    EXPECT_EQ(m.CurrentMapNode("小路", "村口"), village);
    // The two nodes are 0.1 apart, while the escaped one lies at (2, -0.15), well away from (0.1,
    // 0.2).
    EXPECT_FALSE(m.MapNodesFar(village, road));
    EXPECT_TRUE(m.MapNodesFar(village, escaped));
    // Index 3 is one past the last node and gives false instead of reading beyond the table.
    EXPECT_FALSE(m.MapNodesFar(village, 3));
}

// Coordinates as the file writes them, and what each reads as: a value that
// is not a finite decimal (or would overflow a difference) stays 0.
void CheckCoordinates()
{
    // 1e39 is beyond the float range itself. 3e38 fits, but its distance from -3e38 would be 6e38,
    // above the float maximum of about 3.4e38, so it is refused too.
    const struct {
        const char* written;
        float x;
    } cases[] = {
        {"0.25", 0.25f}, {"-1.5e-1", -0.15f}, {" 12.5", 12.5f}, {"nan", 0},  {"inf", 0},
        {"-infinity", 0}, {"0x1p3", 0},     {"1e39", 0},        {"3e38", 0}, {"1e30", 1e30f},
    };
    // The numbers are put in as text, not through NodeJson, because std::to_string follows the C
    // locale and could write a decimal comma.
    std::string text = "[";
    for (std::size_t k = 0; k < std::size(cases); ++k)
        text += "{\"n\":\"r" + std::to_string(k) + "\",\"x\":" + cases[k].written + ",\"y\":0.5},";
    text += "]";
    WebMap m;
    ASSERT_TRUE(m.LoadText(text));
    ASSERT_EQ(m.Count(), static_cast<int>(std::size(cases)));
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        SCOPED_TRACE(cases[k].written);
        EXPECT_FLOAT_EQ(m.Node(static_cast<int>(k)).x, cases[k].x);
        // A refused x must not disturb the scan: the y after it still has to be read.
        EXPECT_FLOAT_EQ(m.Node(static_cast<int>(k)).y, 0.5f);
    }
    // Two rooms a quarter apart are near each other, not one point.
    ASSERT_TRUE(m.Node(0).x > 0.2f);
}

TEST(WebMapTest, CoordinatesAreFiniteDecimals)
{
    CheckCoordinates();
}

TEST(WebMapTest, CoordinatesReadTheSameUnderADecimalCommaLocale)
{
    CommaLocale comma;
    // Without a working comma locale the check would prove nothing, so the test is skipped rather
    // than passed.
    if (!comma.Active())
        GTEST_SKIP() << comma.Why();
    CheckCoordinates();
}

TEST(WebMapTest, CoordinatesBeforeTheNameBelongToTheNodeBefore)
{
    WebMap m;
    // A node starts at its "n" key, and coordinates go to the node named last. So 1 and 2 reach no
    // node, 3 and 4 go to "a", and "b" is left with zeros.
    ASSERT_TRUE(m.LoadText("[{\"x\":1,\"y\":2,\"n\":\"a\"},{\"x\":3,\"y\":4,\"n\":\"b\"}]"));
    EXPECT_FLOAT_EQ(m.Node(0).x, 3);
    EXPECT_FLOAT_EQ(m.Node(0).y, 4);
    EXPECT_FLOAT_EQ(m.Node(1).x, 0);
    EXPECT_FLOAT_EQ(m.Node(1).y, 0);
}

TEST(WebMapTest, CapsNeighboursNodesAndNames)
{
    std::string many;
    for (int i = 0; i < 25; ++i)
        many += "\"r" + std::to_string(i) + "\",";
    std::string text = NodeJson("hub", 0, 0, many);
    // A dropped node (empty name) leaves no coordinates or neighbours for the next one.
    text += "{\"n\":\"\",\"x\":9,\"y\":9,\"e\":[\"hub\"]},{\"n\":\"after\"},";
    std::string longName;
    for (int i = 0; i < 30; ++i)
        longName += U8(u8"村");  // 90 UTF-8 bytes: 80 are read, 26 characters
    text += NodeJson(longName, 0, 0, "");
    for (int i = 0; i < 3000; ++i)
        text += NodeJson("n" + std::to_string(i), 0, 0, "");
    WebMap m;
    ASSERT_TRUE(m.LoadText(text));
    EXPECT_EQ(m.Count(), WebMap::kNodeMax);
    EXPECT_EQ(m.Node(0).neighbourCount, WebMap::kNeighbourMax);
    // Of 25 neighbours the first 20, r0 to r19, are kept.
    EXPECT_STREQ(m.Node(0).neighbourNames[19], "r19");
    EXPECT_STREQ(m.Node(1).name, "after");
    EXPECT_EQ(m.Node(1).x, 0);
    EXPECT_EQ(m.Node(1).neighbourCount, 0);
    // The 80 bytes read hold 26 whole characters of three bytes each; converted to two bytes each
    // they take 52.
    EXPECT_EQ(std::strlen(m.Node(2).name), 52u);
    // Three nodes come before n0, so n2044 gets index 2047, the last slot, and n2045 no longer
    // fits.
    EXPECT_EQ(m.FindMapNode("n2044"), 2047);
    EXPECT_EQ(m.FindMapNode("n2045"), -1);
}

TEST(WebMapTest, FileIsReadOnceAndWithinItsSizeLimit)
{
    const auto dir = std::filesystem::temp_directory_path() / ("webmap" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string good = (dir / "good.json").string(), big = (dir / "big.json").string(),
                      empty = (dir / "empty.json").string();
    std::ofstream(good) << NodeJson("a", 0, 0, "");
    std::ofstream(empty) << "";
    {
        // The inner block closes the stream, so the whole file is on disk before it is loaded.
        std::ofstream out(big);
        // The node itself is valid; the blanks after it push the file past the limit.
        out << NodeJson("a", 0, 0, "") << std::string(WebMap::kFileMax, ' ');
    }
    WebMap fromGood, fromBig, fromEmpty, missingThenGood;
    EXPECT_TRUE(fromGood.LoadWebMap({(dir / "missing").string(), good}));
    // A later path is tried when an earlier one is missing, not when the earlier file exists but
    // is too big.
    EXPECT_FALSE(fromBig.LoadWebMap({big, good}));
    EXPECT_FALSE(fromEmpty.LoadWebMap({empty}));
    EXPECT_FALSE(missingThenGood.LoadWebMap({(dir / "missing").string()}));
    EXPECT_FALSE(missingThenGood.LoadWebMap({good}));  // attempted once per run
    std::filesystem::remove_all(dir);
}

} // namespace

}  // namespace kestrin
