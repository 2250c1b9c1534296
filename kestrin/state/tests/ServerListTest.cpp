/*
 * Tests the server list from text to disk. Parse is fed good and damaged lines and judged by rows
 * kept, lines reported and the first name, which shows whether fields slipped between lines.
 * Replace is then run against a real folder, where a refused download must leave the old list byte
 * for byte and neither outcome may leave the temporary behind.
 */
#include "kestrin/state/ServerList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace kestrin {

namespace {

namespace fs = std::filesystem;

// Builds n valid lines numbered from 0, so the first name is server0; the line end can be changed
// to test CR LF.
std::string Lines(int n, const char* end = "\n")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "host" + std::to_string(i) + ":6600:6500:server" + std::to_string(i) + end;
    return s;
}

TEST(ServerListTest, ListsParse)
{
    struct Case {
        const char* name;
        std::string text;
        std::size_t rows;
        std::size_t skipped;
        std::string firstName;
    };
    // The 65-line case expects nothing in skipped: a line beyond the limit of 64 is dropped
    // without being reported as bad. Blank lines are not reported either.
    const Case cases[] = {
        {"five good lines", Lines(5), 5, 0, "server0"},
        {"a sixth line with three fields", Lines(5) + "host5:6600:six\n", 5, 1, "server0"},
        {"a bad line in the middle keeps the rest aligned", "a:1:2:A\nb:1:B\nc:3:4:C\n", 2, 1, "A"},
        {"65 lines give 64", Lines(65), 64, 0, "server0"},
        {"blank lines and CR LF", "\r\n" + Lines(2, "\r\n") + "\r\n\r\n   \r\n", 2, 0, "server0"},
        {"no line end at the end", "h:6600:6500:last", 1, 0, "last"},
        {"port 0 and 65536", "a:0:6500:A\nb:6600:65536:B\nc:65535:1:C\n", 1, 2, "C"},
        {"port with letters", "a:66x0:6500:A\n", 0, 1, ""},
        {"five fields", "a:1:2:name:extra\n", 0, 1, ""},
        {"runs of colons count as one", "a::6600:6500::A\n", 1, 0, "A"},
        {"GBK name", "127.0.0.1:6600:6500:江湖测试服\n", 1, 0, "江湖测试服"},
        {"empty", "", 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> skipped;
        auto rows = ServerList::Parse(c.text, &skipped);
        EXPECT_EQ(rows.size(), c.rows);
        EXPECT_EQ(skipped.size(), c.skipped);
        // Some cases expect no rows, and indexing an empty vector is undefined.
        if (!rows.empty()) {
            EXPECT_EQ(rows[0].name, c.firstName);
        }
    }
    auto one = ServerList::Parse("h:6600:6500:n\n");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].host, "h");
    EXPECT_EQ(one[0].gamePort, "6600");
    EXPECT_EQ(one[0].registrationPort, "6500");
}

// 62 letters and a two-byte GBK character make 64 bytes, one over the limit. A plain cut at 63
// would keep half the character, so the name ends at 62; the single-byte host is cut at exactly
// 63.
TEST(ServerListTest, LongHostAndNameAreCutWithoutHalfACharacter)
{
    const std::string name = std::string(62, 'n') + "江";
    auto rows = ServerList::Parse(std::string(70, 'h') + ":1:2:" + name + "\n");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].host.size(), 63u);
    EXPECT_EQ(rows[0].name, std::string(62, 'n'));
}

TEST(ServerListTest, DownloadedBytesAreCheckedBeforeTheyReplaceTheList)
{
    const fs::path dir = fs::temp_directory_path() / ("kestrin_list_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string list = (dir / "clientlist.txt").string();
    const std::string old = "old:6600:6500:Old\n";
    struct Case {
        const char* name;
        std::string bytes;
        bool replaced;
    };
    // Two refused inputs hold a line that would parse as a server: a:1:2:b, refused for its
    // length, and the lower-case html one, refused for its markup. The error text has a colon but
    // only two fields, so it yields no server.
    const Case cases[] = {
        {"HTML page", "<!DOCTYPE html><html>a:b</html>", false},
        {"lower-case html", "x\n<html>a:1:2:b</html>", false},
        {"seven bytes", "a:1:2:b", false},
        {"no colon", "just some text here", false},
        {"a colon but no server", "error: not found\n", false},
        {"a good list", "new:6600:6500:New\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the old list again, since a successful one overwrites it.
        std::ofstream(list, std::ios::binary | std::ios::trunc) << old;
        EXPECT_EQ(ServerList::Replace(dir.string(), c.bytes), c.replaced);
        std::string now;
        ASSERT_TRUE(ServerList::ReadFile(list, now));
        EXPECT_EQ(now, c.replaced ? c.bytes : old);
        EXPECT_FALSE(fs::exists(dir / "clientlist.tmp"));
    }
    // A read-only list is replaced all the same.
    fs::permissions(list, fs::perms::owner_read, fs::perm_options::replace);
    // Renaming over a file needs write permission on the folder, not on the file being replaced,
    // so the read-only mode doesn't block it.
    EXPECT_TRUE(ServerList::Replace(dir.string(), "ro:1:2:RO\n"));
    std::string now;
    ServerList::ReadFile(list, now);
    EXPECT_EQ(now, "ro:1:2:RO\n");
    fs::remove_all(dir);
}

} // namespace

}  // namespace kestrin
