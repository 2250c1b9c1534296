/*
 * Checks how members of a data.pk archive and loose files are found, unpacked and then parsed. The
 * pack tests build an archive with TestPack, write it into the scratch folder of ViewFixture, call
 * ReloadIndex and open members by name; the index is built at that call, so a pack written later
 * needs another one. The reader tests skip the archive and load a loose text file, then drive the
 * read position through Read, Seek, ReadToken and the key lookups. That position is shared by all
 * these calls, so the order of the expectations within a test matters.
 */
#include "kestrin/view/EngineState.h"
#include "kestrin/view/LzwDecoder.h"
#include "kestrin/view/PackEntry.h"
#include "tools/LzwEncoder.h"
#include "kestrin/view/ResourceFile.h"
#include "kestrin/view/tests/TestPack.h"
#include "kestrin/view/tests/ViewFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace kestrin {

namespace {

// The length is passed explicitly, so zero bytes in the data do not cut the result short.
std::string Contents(ResourceFile& f)
{
    return std::string(reinterpret_cast<const char*>(f.Data()), static_cast<std::size_t>(f.GetSize()));
}

class PackTest : public ViewFixture {};

TEST_F(PackTest, OpensStoredAndPackedMembersByNameWithoutRegardToCaseOrSeparator)
{
    TestPack pk;
    pk.AddStored("GameData\\wnd\\a.txt", "stored bytes");
    pk.AddPacked("gamedata/map/b.txt", "abababababab packed packed packed");
    // Differs from the first name in case alone. All three records stay in the index, which is why
    // its size is 3, but a lookup stops at the first match and yields "stored bytes".
    pk.AddStored("GAMEDATA\\WND\\A.TXT", "later duplicate");
    pk.Write(root + "/data.pk");
    ASSERT_TRUE(ReloadIndex());
    EXPECT_EQ(theEngine.packIndex.size(), 3u);

    struct { const char* ask; const char* want; } cases[] = {
        {"GameData/WND/A.txt", "stored bytes"},
        {"gamedata\\wnd\\a.txt", "stored bytes"},
        {"GameData\\Map\\B.TXT", "abababababab packed packed packed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ask);
        ResourceFile f;
        ASSERT_TRUE(f.Open(c.ask)) << c.ask;
        EXPECT_EQ(Contents(f), c.want) << c.ask;
    }
    ResourceFile missing;
    EXPECT_FALSE(missing.Open("GameData\\wnd\\none.txt"));
    EXPECT_EQ(missing.GetSize(), 0);
}

TEST_F(PackTest, LooseFileWinsOverMember)
{
    TestPack pk;
    pk.AddStored("GameData\\x.txt", "from pack");
    pk.Write(root + "/data.pk");
    ASSERT_TRUE(ReloadIndex());
    // Written after the index was loaded and spelled in another case than the name asked for, so
    // the loose file has to be looked for when Open is called, and without regard to case.
    WriteFile("gamedata/X.TXT", "loose");
    ResourceFile f;
    ASSERT_TRUE(f.Open("GameData\\x.txt"));
    EXPECT_EQ(Contents(f), "loose");
}

TEST_F(PackTest, MemberLengthRules)
{
    TestPack pk;
    // flag set, lengths equal: taken as stored
    pk.Add({"same.txt", TestPack::Bytes("ABCD"), 1, 4});
    // flag clear, stored longer than unpacked: exactly unpacked bytes
    pk.Add({"short.txt", TestPack::Bytes("ABCDEFGH"), 0, 3});
    // A length of zero makes the open fail at the first record of that name; the search does not
    // go on to the usable duplicate below.
    pk.Add({"zero.txt", TestPack::Bytes("ABCD"), 0, 0});
    pk.Add({"zero.txt", TestPack::Bytes("ABCD"), 0, 4}); // never reached
    pk.Write(root + "/data.pk");
    ASSERT_TRUE(ReloadIndex());
    ResourceFile f;
    ASSERT_TRUE(f.Open("same.txt"));
    EXPECT_EQ(Contents(f), "ABCD");
    ASSERT_TRUE(f.Open("short.txt"));
    EXPECT_EQ(Contents(f), "ABC");
    EXPECT_FALSE(f.Open("zero.txt"));
    // The same object held "short.txt" before, so a failed open also has to drop the earlier
    // contents.
    EXPECT_EQ(f.GetSize(), 0);
}

TEST_F(PackTest, BrokenMembersFailToOpen)
{
    TestPack pk;
    // The offset is recorded 1000 bytes too far. The stored bytes of all five members together
    // come to far less, so it points past the end of the file.
    pk.Add({"beyond.txt", TestPack::Bytes("ABCD"), 0, 4, 1000});
    // claims within what the streams could give, so the decoder is what refuses them
    pk.Add({"undefined.txt", TestPack::Codes({65, 300, 256}), 1, 3});
    // No end code 256 follows the three letters. The six stored bytes allow up to three bytes of
    // output, so the claimed length of 3 passes the bound and it is the missing end that fails.
    pk.Add({"unended.txt", TestPack::Codes({65, 66, 67}), 1, 3});
    // Ten letters are encoded but five are claimed. Output beyond the claimed length is an error
    // and is not cut to fit.
    pk.Add({"toolong.txt", LzwEncoder::Encode(TestPack::Bytes("ABCDEFGHIJ")), 1, 5});
    pk.AddStored("ok.txt", "fine");
    pk.Write(root + "/data.pk");
    ASSERT_TRUE(ReloadIndex());
    ResourceFile f;
    for (const char* name : {"beyond.txt", "undefined.txt", "unended.txt", "toolong.txt"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(f.Open(name));
        EXPECT_EQ(f.GetSize(), 0);
    }
    // Opened through the object that has just failed four times, so a failure must leave it
    // usable.
    EXPECT_TRUE(f.Open("ok.txt"));
}

// The pack holds one sound entry in each case and the header count alone is replaced, so the
// refusal can come from nothing but the count. Exactly one trace line is expected, naming the bad
// value.
TEST_F(PackTest, BadEntryCountsLeaveTheIndexEmpty)
{
    struct { int32_t count; const char* trace; } cases[] = {
        {0, "data.pk bad dwNumFiles=0"}, {-1, "data.pk bad dwNumFiles=-1"}, {200001, "data.pk bad dwNumFiles=200001"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "count " << c.count);
        TestPack pk;
        pk.AddStored("a.txt", "a");
        pk.Write(root + "/data.pk", c.count);
        traces.clear();
        EXPECT_FALSE(ReloadIndex());
        EXPECT_TRUE(theEngine.packIndex.empty());
        ASSERT_EQ(traces.size(), 1u);
        EXPECT_EQ(traces[0], c.trace);
    }
}

TEST_F(PackTest, TruncatedIndexIsTracedAndKeepsTheRecordsBeforeIt)
{
    TestPack pk;
    pk.AddStored("a.txt", "a");
    pk.AddStored("b.txt", "b");
    // Cuts the file 500 bytes into the second record: 20 bytes of header, one whole record of 1040
    // bytes, then a part. The load reports failure but the first record stays in the index.
    pk.Write(root + "/data.pk", {}, 20 + 1040 + 500);
    EXPECT_FALSE(ReloadIndex());
    ASSERT_EQ(theEngine.packIndex.size(), 1u);
    EXPECT_STREQ(theEngine.packIndex[0]->name, "a.txt");
    EXPECT_EQ(traces, std::vector<std::string>{"data.pk entry fread fail"});

    // Ten bytes are less than the 20-byte header, so not even the entry count can be read.
    pk.Write(root + "/data.pk", {}, 10);
    traces.clear();
    EXPECT_FALSE(ReloadIndex());
    EXPECT_TRUE(theEngine.packIndex.empty());
    EXPECT_EQ(traces, std::vector<std::string>{"data.pk header fread fail"});
}

// Damages the middle one of three entries in two ways. Loading stops there, so the index keeps
// "a.txt" and neither the damaged entry nor the sound one after it can be opened. The traced entry
// number counts from zero.
TEST_F(PackTest, DamagedEntryIsTracedAndEndsTheIndex)
{
    struct { const char* what; int32_t offsetShift; bool unterminatedName; } cases[] = {
        {"negativeOffset", -100000, false},
        {"nameWithoutEnd", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TestPack pk;
        pk.AddStored("a.txt", "a");
        // The unpacked length of -1 makes TestPack record the stored size, so the shift is the
        // sole damage. The true offset is 20 + 3 * 1040 + 1 = 3141, and -100000 turns it into
        // -96859.
        pk.Add({"b.txt", TestPack::Bytes("b"), 0, -1, c.offsetShift});
        pk.AddStored("c.txt", "c");
        pk.Write(root + "/data.pk");
        if (c.unterminatedName) {
            std::FILE* f = std::fopen((root + "/data.pk").c_str(), "r+b");
            ASSERT_NE(f, nullptr);
            // Position 1060 is the start of the second record, whose first 1024 bytes are the
            // name. Filling all of them leaves no room for a terminating zero.
            std::fseek(f, 20 + 1040, SEEK_SET);
            std::string name(1024, 'n');
            std::fwrite(name.data(), 1, name.size(), f);
            std::fclose(f);
        }
        traces.clear();
        EXPECT_FALSE(ReloadIndex());
        ASSERT_EQ(theEngine.packIndex.size(), 1u);
        EXPECT_EQ(traces, std::vector<std::string>{"data.pk entry 1 damaged"});
        ResourceFile f;
        ASSERT_TRUE(f.Open("a.txt")) << "the good entry before the damage stays usable";
        EXPECT_EQ(Contents(f), "a");
        EXPECT_FALSE(f.Open("b.txt"));
        EXPECT_FALSE(f.Open("c.txt")) << "nothing after the damage is trusted";
    }
}

// The claimed length is checked against the most that the stored bytes could yield. For a packed
// member it is an upper limit, not a promise: a stream that ends properly with fewer bytes opens
// with the size it really gave.
TEST_F(PackTest, UnpackedLengthIsHeldToWhatTheStoredBytesGive)
{
    TestPack pk;
    // stored: never more than the stored bytes
    pk.Add({"stored-over.txt", TestPack::Bytes("ABCD"), 0, 5});
    pk.Add({"stored-claims-2GiB.txt", TestPack::Bytes("ABCD"), 0, INT32_MAX});
    pk.Add({"stored-exact.txt", TestPack::Bytes("ABCD"), 0, 4});
    // packed: three codes and the end give at most 1 + 2 + 3 bytes; this stream gives four
    pk.Add({"packed-bound.txt", TestPack::Codes({65, 66, 257, 256}), 1, 6});
    pk.Add({"packed-over.txt", TestPack::Codes({65, 66, 257, 256}), 1, 7});
    pk.Add({"packed-claims-2GiB.txt", TestPack::Codes({65, 66, 256}), 1, INT32_MAX});
    // The code after the end code is padding: four stored bytes raise the bound to 1, so the claim
    // of 1 is admitted, while decoding stops at once and gives an empty file.
    pk.Add({"packed-empty.txt", TestPack::Codes({256, 0}), 1, 1});
    pk.Write(root + "/data.pk");
    ASSERT_TRUE(ReloadIndex());
    struct { const char* name; bool opens; const char* want; } cases[] = {
        {"stored-over.txt", false, ""},
        {"stored-claims-2GiB.txt", false, ""},
        {"stored-exact.txt", true, "ABCD"},
        {"packed-bound.txt", true, "ABAB"}, // the size is what was really decoded
        {"packed-over.txt", false, ""},
        {"packed-claims-2GiB.txt", false, ""},
        {"packed-empty.txt", true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ResourceFile f;
        EXPECT_EQ(f.Open(c.name), c.opens);
        EXPECT_EQ(Contents(f), c.want);
        EXPECT_EQ(f.GetSize(), static_cast<int32_t>(std::strlen(c.want)));
    }
}

// A stream of n two-byte codes spends one on the end, and the k-th of the others adds at most k
// bytes. Eight bytes are four codes, so 1 + 2 + 3 = 6; a ninth byte is half a code and adds
// nothing. Growth stops at 65280 bytes a code, so the last case adds 10 * 65280 for its ten
// further codes. The LL suffix keeps the products in 64 bits, as they exceed 32.
TEST(LzwBound, MostBytesAStreamCanGive)
{
    struct { int32_t stored; int64_t most; } cases[] = {
        {0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 1}, {6, 3}, {8, 6}, {9, 6},
        // past the last dictionary entry every code adds at most the longest string
        {2 * (65280 + 1), 65280LL * 65281 / 2},
        {2 * (65280 + 11), 65280LL * 65281 / 2 + 10 * 65280LL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(LzwDecoder::MaxOutput(c.stored), c.most);
    }
}

TEST_F(PackTest, NoPackFile)
{
    EXPECT_FALSE(ReloadIndex());
    ResourceFile f;
    EXPECT_FALSE(f.Open("a.txt"));
}

// Load puts the given bytes into a loose file and opens it in the member that the tests read from,
// so each Load starts a test at position 0.
class ReaderTest : public ViewFixture {
protected:
    ResourceFile& Load(const std::string& bytes)
    {
        WriteFile("t.txt", bytes);
        // EXPECT is used because the ASSERT macros return without a value and do not compile in a
        // function that returns one.
        EXPECT_TRUE(file.Open("t.txt"));
        return file;
    }
    ResourceFile file;
};

// The second argument of Seek picks the base: 0 is the start, 1 the current position. The first
// call returns 10, the length of the data, not the new position 6. Reads past the end come back
// short, 4 bytes for 10 asked, and then 0. From the end at 10, a seek of -3 lands on '7'.
TEST_F(ReaderTest, ReadAndSeek)
{
    Load("0123456789");
    char buf[16];
    EXPECT_EQ(file.Seek(6, 0), 10);
    EXPECT_EQ(file.Read(buf, 10), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(file.Read(buf, 10), 0);
    EXPECT_TRUE(file.AtEnd());
    EXPECT_EQ(file.GetChar(), 0);
    file.Seek(-3, 1);
    EXPECT_EQ(file.GetChar(), '7');
    // never before the start
    file.Seek(-100, 1);
    EXPECT_EQ(file.GetChar(), '0');
    EXPECT_EQ(file.Read(nullptr, 3), 0);
    EXPECT_EQ(file.Read(buf, 0), 0);
}

// An empty loose file opens, unlike a pack member whose length is recorded as zero.
TEST_F(ReaderTest, EmptyLooseFileOpens)
{
    Load("");
    EXPECT_EQ(file.GetSize(), 0);
    EXPECT_TRUE(file.AtEnd());
}

// The tokens and results lists run in parallel, one entry for each ReadToken call. The what text
// becomes part of the test name, so it must be unique and made of letters, digits or underscores.
struct TokenCase {
    const char* what;
    std::string data;
    int bufferSize;
    std::vector<std::string> tokens;
    std::vector<int> results;
};

class TokenTest : public ReaderTest, public ::testing::WithParamInterface<TokenCase> {};

// ReadToken is called as often as tokens are expected. It returns the token length, or -1 when the
// data ran out before something ended the token; the buffer still holds the token then, as with
// "c" in "a , b  c".
TEST_P(TokenTest, SplitsAsTheGrammarSays)
{
    const TokenCase& c = GetParam();
    Load(c.data);
    std::vector<std::string> tokens;
    std::vector<int> results;
    std::vector<char> buf(static_cast<std::size_t>(c.bufferSize));
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
        results.push_back(file.ReadToken(buf.data(), c.bufferSize));
        tokens.emplace_back(buf.data());
    }
    EXPECT_EQ(tokens, c.tokens);
    EXPECT_EQ(results, c.results);
}

// Blanks, commas, equals signs and line ends separate tokens; inside quotes they are ordinary
// text. An opening quote continues a token and the closing one ends it, so ab"c d"ef gives "abc d"
// and then "ef". A token longer than the buffer keeps 255 of its 300 bytes, and the rest is
// dropped instead of becoming the next token.
INSTANTIATE_TEST_SUITE_P(
    Grammar, TokenTest,
    ::testing::Values(
        TokenCase{"keyValue", "\tkey=value\r\n", 64, {"key", "value", ""}, {3, 5, -1}},
        TokenCase{"commaAndBlanks", "a , b  c", 64, {"a", "b", "c"}, {1, 1, -1}},
        TokenCase{"quotedBlanks", "name \"a b=c\" next ", 64, {"name", "a b=c", "next"}, {4, 5, 4}},
        TokenCase{"quoteJoins", "ab\"c d\"ef ", 64, {"abc d", "ef"}, {5, 2}},
        TokenCase{"emptyQuotes", "\"\" x ", 64, {"", "x"}, {0, 1}},
        TokenCase{"closingQuoteLast", "x \"y\"", 64, {"x", "y"}, {1, -1}},
        TokenCase{"unclosedQuote", "\"abc", 64, {"abc"}, {-1}},
        TokenCase{"gbkBytes", "名字=张三\n", 64, {"名字", "张三"}, {4, 4}},
        TokenCase{"longToken", std::string(300, 'x') + " y ", 256, {std::string(255, 'x'), "y"}, {255, 1}}),
    [](const auto& info) { return std::string(info.param.what); });

// One byte has no room for a character and its terminating zero, so the call is refused. The
// refused calls consume nothing either: the later call with two bytes still gets the first letter.
TEST_F(ReaderTest, TokenBufferTooSmallIsLeftAlone)
{
    Load("abc ");
    char buf[2] = {'Q', 'Q'};
    EXPECT_EQ(file.ReadToken(buf, 1), -1);
    EXPECT_EQ(file.ReadToken(nullptr, 10), -1);
    EXPECT_EQ(buf[0], 'Q');
    EXPECT_EQ(file.ReadToken(buf, 2), 1);
    EXPECT_EQ(std::string(buf), "a");
}

// A lookup searches forward from the current position and ignores case, so asking for "id" again
// reaches the next record. Fields must therefore be asked for in file order.
TEST_F(ReaderTest, TablesOfRepeatedRecords)
{
    Load("nums=2\r\nid=7 path=\"a b\\c.png\"\r\nid=-12 path=d.png\r\n");
    EXPECT_EQ(file.GetInt("NUMS"), 2);
    char path[64];
    EXPECT_EQ(file.GetInt("id"), 7);
    file.GetString("path", path, sizeof path);
    EXPECT_EQ(std::string(path), "a b\\c.png");
    EXPECT_EQ(file.GetInt("id"), -12);
    file.GetString("path", path, sizeof path);
    EXPECT_EQ(std::string(path), "d.png");
    // absent key: this and every later lookup give nothing
    EXPECT_EQ(file.GetInt("id"), 0);
    // Back at the start, the search for "missing" runs through all the data, so "nums" is no
    // longer found although it stands in the first line. GetString then empties the buffer that
    // still held "d.png".
    file.Seek(0, 0);
    EXPECT_EQ(file.GetInt("missing"), 0);
    EXPECT_EQ(file.GetInt("nums"), 0);
    file.GetString("id", path, sizeof path);
    EXPECT_EQ(std::string(path), "");
}

// Tokens are compared one by one with no notion of key and value positions. A match with more data
// behind it gives 0, the match on the final token gives 1, and no match gives -1 with the position
// at the end.
TEST_F(ReaderTest, FindKeyResults)
{
    Load("a 1 b c");
    EXPECT_EQ(file.FindKey("1"), 0); // a value token spelled like the key
    EXPECT_EQ(file.FindKey("C"), 1);
    file.Seek(0, 0);
    EXPECT_EQ(file.FindKey("zz"), -1);
    EXPECT_TRUE(file.AtEnd());
}

// Each call takes one whole token, so the "abc" of "12abc" is skipped along with its digits. Too
// large a number stops at the 32-bit maximum. A result of 0 may mean a zero, a token without
// digits or the end of the data.
TEST_F(ReaderTest, ReadIntTakesSignAndLeadingDigits)
{
    Load("12abc -7 +3 x 99999999999 -");
    const struct { const char* token; int want; } tokens[] = {
        {"12abc", 12}, {"-7", -7}, {"+3", 3}, {"x", 0}, {"99999999999", 2147483647}, {"-", 0}, {"(none left)", 0}};
    for (const auto& t : tokens) {
        SCOPED_TRACE(t.token);
        EXPECT_EQ(file.ReadInt(), t.want);
    }
}

} // namespace

}  // namespace kestrin
