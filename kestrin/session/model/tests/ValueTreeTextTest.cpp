// The text form of value trees: what the writer produces and how both
// readers treat well-formed and malformed text.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "kestrin/session/model/ValueTree.h"

namespace kestrin {

namespace {

// The tree is compared even when reading fails, because a failure keeps the entries that were
// complete before it.
struct MappingCase {
    const char* name;
    std::string text;
    int used;               // what ParseMapping returns; kWhole: the text's length
    const char* afterwards; // the tree written back
};

std::ostream& operator<<(std::ostream& os, const MappingCase& c) { return os << c.name; }

// Must differ from -1, which the readers return on failure, and from any byte count.
constexpr int kWhole = -2;

int Expected(int used, const std::string& text)
{
    return used == kWhole ? static_cast<int>(text.size()) : used;
}

class ParseMappingTest : public ::testing::TestWithParam<MappingCase> {};

// Two results are checked for each text: the number of bytes read, or -1, and the tree as it
// stands afterwards. The stale entry must be gone in failing cases too, even for an empty text.
TEST_P(ParseMappingTest, ReturnsBytesUsedAndKeepsEntriesReadBeforeAFailure)
{
    const MappingCase& c = GetParam();
    ValueTree tree;
    tree.SetString("stale", "gone"); // reading clears the tree first
    EXPECT_EQ(tree.ParseMapping(c.text), Expected(c.used, c.text));
    EXPECT_EQ(tree.WriteText(), c.afterwards);
}

// Blanks are allowed between the opening parenthesis of a nested value and its bracket or brace.
// The writer does not put them back.
const std::string kNested = R"((["k":(  ["x":2,]),]))";
const std::string kArraySkip = R"((["l":( {"a",}),]))";

// The comma after an entry is required, but the kinds differ when it is missing: the string in
// "StringWithoutComma" is already stored, the integer in "NoCommaAfterLast" is not. Integers wrap
// at 32 bits, so 4294967297, which is 2^32 + 1, reads as 1 and 2147483648 as -2147483648. A
// backslash makes the next byte literal, so \d gives d. A later entry replaces an earlier one of
// the same kind, while a string and an integer under one key both stay. A nested value that fails
// is not stored at all.
INSTANTIATE_TEST_SUITE_P(Cases, ParseMappingTest, ::testing::Values(
    MappingCase{"Empty", "([])", 4, "([])"},
    MappingCase{"TrailingBytesNotRead", "([])tail", 4, "([])"},
    MappingCase{"NoCommaAfterLast", R"((["a":1]))", -1, "([])"},
    MappingCase{"BadValueAfterGoodOne", R"((["a":1,"b":x,]))", -1, R"((["a":1,]))"},
    MappingCase{"SkipBeforeBracket", kNested, kWhole, R"((["k":(["x":2,]),]))"},
    MappingCase{"SkipBeforeBrace", kArraySkip, kWhole, R"((["l":({"a",}),]))"},
    MappingCase{"LoneMinusIsZero", R"((["n":-,]))", kWhole, R"((["n":0,]))"},
    MappingCase{"Negative", R"((["n":-12,]))", kWhole, R"((["n":-12,]))"},
    MappingCase{"MinInt", R"((["n":-2147483648,]))", kWhole, R"((["n":-2147483648,]))"},
    MappingCase{"WrapsAt32Bits", R"((["n":4294967297,]))", kWhole, R"((["n":1,]))"},
    MappingCase{"WrapsToNegative", R"((["n":2147483648,]))", kWhole, R"((["n":-2147483648,]))"},
    MappingCase{"Escapes", R"((["s":"a\"b\\c\d",]))", kWhole, R"((["s":"a\"b\\cd",]))"},
    MappingCase{"LaterEntryReplaces", R"((["a":1,"a":2,"s":"x","s":"y",]))", kWhole, R"((["s":"y","a":2,]))"},
    MappingCase{"StringAndIntShareKey", R"((["k":5,"k":"v",]))", kWhole, R"((["k":"v","k":5,]))"},
    MappingCase{"NestedFailureStoresNothing", R"((["a":1,"k":(["x":,]),]))", -1, R"((["a":1,]))"},
    MappingCase{"ArrayFailure", R"((["a":1,"l":({"x"}),]))", -1, R"((["a":1,]))"},
    MappingCase{"EmptyText", "", -1, "([])"},
    MappingCase{"NoBracket", "(x", -1, "([])"},
    MappingCase{"NoCloseParen", "([]", -1, "([])"},
    MappingCase{"WrongCloseParen", "([]]", -1, "([])"},
    MappingCase{"EndsInKey", R"((["ab)", -1, "([])"},
    MappingCase{"NoColon", R"((["a"1,]))", -1, "([])"},
    MappingCase{"BadValueStart", R"((["a":x,]))", -1, "([])"},
    MappingCase{"StringWithoutComma", R"((["a":"v"]))", -1, R"((["a":"v",]))"},
    MappingCase{"EndsInString", R"((["a":"v)", -1, "([])"},
    MappingCase{"EndsAfterParen", R"((["a":(   )", -1, "([])"},
    MappingCase{"NulEndsText", std::string("([\"a\":\"x\0y\",])", 14), -1, "([])"},
    MappingCase{"GbkBytesKept", "([\"\xb5\xb6\":\"\xc4\xb3\\\\\",])", kWhole, "([\"\xb5\xb6\":\"\xc4\xb3\\\\\",])"}),
    [](const auto& info) { return std::string(info.param.name); });

// A mapping nested `depth` deep: ([ "k":([ ... ]), ]) with the innermost holding "x":1.
std::string Nested(int depth)
{
    std::string text;
    // Counting from 1 gives depth - 1 wrappers, since the innermost mapping is a level itself.
    // Nested(2) is (["k":(["x":1,]),]) and Nested(1) has no "k".
    for (int i = 1; i < depth; ++i)
        text += R"((["k":)";
    text += R"((["x":1,]))";
    for (int i = 1; i < depth; ++i)
        text += ",])";
    return text;
}

TEST(ValueTreeText, NestingIsBounded)
{
    ValueTree tree;
    const std::string deepest = Nested(ValueTree::kMaxNesting);
    ASSERT_EQ(tree.ParseMapping(deepest), static_cast<int>(deepest.size()));
    std::string path = "k";
    // A mapping of depth d has d - 1 keys "k" on the way to "x". One is in the path already, so
    // the loop starts at 2.
    for (int i = 2; i < ValueTree::kMaxNesting; ++i)
        path += "/k";
    EXPECT_EQ(tree.GetInt(path + "/x"), 1);

    // The outer mapping adds one level to a text that is already at the limit, so the innermost
    // one is refused and all of "k" fails with it.
    EXPECT_EQ(tree.ParseMapping(R"((["a":1,"k":)" + Nested(ValueTree::kMaxNesting) + ",])"), -1);
    EXPECT_EQ(tree.WriteText(), R"((["a":1,]))") << "entries before the refused one stay";
    // Far deeper than any stack would take: refused, not a crash.
    std::string hostile;
    // These brackets are never closed, so -1 would be due in any case. What matters is that the
    // call returns at the limit instead of recursing a million levels down.
    for (int i = 0; i < 1000000; ++i)
        hostile += R"((["k":)";
    EXPECT_EQ(tree.ParseMapping(hostile), -1);
}

// A null pointer counts as a failed read and returns -1, yet the tree is cleared as for any other
// text. The count of 10 is the full length of the second text.
TEST(ValueTreeText, ParseTextAcceptsNoText)
{
    ValueTree tree;
    tree.SetInt("a", 1);
    EXPECT_EQ(tree.ParseText(static_cast<const char*>(nullptr)), -1);
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.ParseText("([\"b\":2,])"), 10);
    EXPECT_EQ(tree.GetInt("b"), 2);
}

// The items are what the array holds after the call, also when used is -1.
struct ArrayCase {
    const char* name;
    std::string text;
    int used;
    std::vector<std::string> items;
};

std::ostream& operator<<(std::ostream& os, const ArrayCase& c) { return os << c.name; }

class ParseArrayTest : public ::testing::TestWithParam<ArrayCase> {};

// The array is emptied before reading, so "stale" must be gone even when the text fails at its
// first byte.
TEST_P(ParseArrayTest, ReadsElementsInOrder)
{
    const ArrayCase& c = GetParam();
    ValueArray array;
    array.Append("stale");
    EXPECT_EQ(ValueTree::ParseArray(c.text, array), Expected(c.used, c.text));
    EXPECT_EQ(array.Items(), c.items);
}

// An element is stored before its comma is checked, so "NoCommaAfterLast" fails with both "a" and
// "b" in the array. Inside the braces no blanks are accepted, and duplicates stay because reading
// does not go through the rule of AddUnique.
INSTANTIATE_TEST_SUITE_P(Cases, ParseArrayTest, ::testing::Values(
    ArrayCase{"Empty", "({})", 4, {}},
    ArrayCase{"Two", R"(({"a","b",}))", kWhole, {"a", "b"}},
    ArrayCase{"DuplicatesKept", R"(({"a","a",}))", kWhole, {"a", "a"}},
    ArrayCase{"EmptyElement", R"(({"",}))", kWhole, {""}},
    ArrayCase{"NoCommaAfterLast", R"(({"a","b"}))", -1, {"a", "b"}},
    ArrayCase{"NoCloseParen", "({}", -1, {}},
    ArrayCase{"WrongOpen", "([])", -1, {}},
    ArrayCase{"BlankNotAllowed", R"(({ "a",}))", -1, {}},
    ArrayCase{"EndsInElement", R"(({"ab)", -1, {}},
    ArrayCase{"EmptyText", "", -1, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Names go in as name, id and lv, hp but come out sorted within their kind. A comma follows each
// entry, the last included, which is what the readers require.
TEST(ValueTreeText, WritesTheCompactForm)
{
    ValueTree tree;
    tree.SetString("name", "刀");
    tree.SetString("id", "x1");
    tree.SetInt("lv", -3);
    tree.SetInt("hp", 100);
    tree.SetInt("map/bx", 10);
    EXPECT_EQ(tree.WriteText(), "([\"id\":\"x1\",\"name\":\"\xb5\xb6\",\"hp\":100,\"lv\":-3,\"map\":([\"bx\":10,]),])");
    EXPECT_EQ(tree.Text(), tree.WriteText());

    ValueArray array;
    EXPECT_EQ(ValueTree::WriteArray(array), "({})");
    array.AddUnique("a");
    array.AddUnique("b");
    EXPECT_EQ(ValueTree::WriteArray(array), R"(({"a","b",}))");
    // Writing an array also leaves the text in that array's own buffer, as WriteText does for a
    // tree.
    EXPECT_EQ(array.Text(), R"(({"a","b",}))");
    EXPECT_EQ(ValueTree().WriteText(), "([])");
}

// Upper case sorts before lower case (0x42 before 0x61) and "a" before "ab". The key starting with
// 0xc1 comes last; compared as signed char it would be negative and come first.
TEST(ValueTreeText, EntriesComeInUnsignedByteOrderWithPrefixesFirst)
{
    ValueTree tree;
    for (const char* key : {"\xc1\xa1", "b", "ab", "a", "B"})
        tree.SetInt(key, 1);
    EXPECT_EQ(tree.WriteText(), "([\"B\":1,\"a\":1,\"ab\":1,\"b\":1,\"\xc1\xa1\":1,])");
}

// The keys run against the order of the groups, so sorting all entries by key alone would give a,
// b, c, d and fail here.
TEST(ValueTreeText, GroupsComeStringsIntegersChildrenArrays)
{
    ValueTree tree;
    ValueArray array;
    array.Append("e");
    tree.SetArray("a", array);
    tree.SetChild("b", ValueTree());
    tree.SetInt("c", 1);
    tree.SetString("d", "v");
    EXPECT_EQ(tree.WriteText(), R"((["d":"v","c":1,"b":([]),"a":({"e",}),]))");
}

// Holds as long as the keys contain no quotes. The tree gathers the awkward values: escapes, empty
// strings, both ends of the integer range, and nested children and arrays.
TEST(ValueTreeText, WrittenTextReadsBackAsAnEqualTree)
{
    ValueTree tree;
    tree.SetString("quote", "say \"hi\"");
    tree.SetString("slash", "a\\b\\");
    // If the writer and the reader disagreed on escaping these two bytes, the string would end
    // early or lose a byte on the way back.
    tree.SetString("gbk", "\xb5\x5c\xb6\x22"); // trail bytes equal to '\' and '"'
    tree.SetString("empty", "");
    tree.SetInt("min", INT32_MIN);
    tree.SetInt("max", INT32_MAX);
    tree.SetString("deep/er/s", "x");
    // An empty child is written as "([])" and must come back as a child, not vanish, or the trees
    // would differ.
    tree.SetChild("none", nullptr);
    ValueArray array;
    array.Append("\xb5\xb6");
    array.Append("");
    tree.SetArray("deep/list", array);

    ValueTree read;
    const std::string text = tree.WriteText();
    EXPECT_EQ(read.ParseText(text), static_cast<int>(text.size()));
    EXPECT_EQ(read, tree);
}

// Values are escaped but keys are not. Read back, this key would end after the a, and the b in
// place of the colon would fail the read, so such a tree does not survive its text form.
TEST(ValueTreeText, KeyWithQuoteIsWrittenAsItIs)
{
    ValueTree tree;
    tree.SetString("a\"b", "v");
    EXPECT_EQ(tree.WriteText(), R"((["a"b":"v",]))");
}

} // namespace

}  // namespace kestrin
