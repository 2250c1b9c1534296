/*
 * Checks how a record of &key=value pairs becomes a ValueTree, and that OnReceived descrambles its
 * buffer before OnMessage sees it. ParseMessage replaces the old content of the tree and stores
 * values as strings, even when they look like numbers. When it returns false, the pairs read
 * before the fault are still in the tree.
 */
#include <map>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "kestrin/session/connection/GameConnection.h"

namespace kestrin {

namespace {

struct ParseCase {
    const char* name;
    std::string text;
    bool ok;
    std::map<std::string, std::string> strings;
};

void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

std::vector<ParseCase> Cases()
{
    // A key may have 79 bytes and a value 511; one byte more makes the parse fail. The first
    // equals sign ends the key, so "&k=x=y" gives k the value "x=y", and an ampersand before that
    // sign belongs to the key, as in "a&b". A last key without an equals sign is dropped without
    // failing, unless it is too long.
    return {
        {"Kind", "&C=19", true, {{"C", "19"}}},
        {"UnfinishedKeyDropped", "&C=19&M", true, {{"C", "19"}}},
        {"EmptyValue", "&C=19&M=", true, {{"C", "19"}, {"M", ""}}},
        {"LaterPairReplaces", "&a=1&a=2", true, {{"a", "2"}}},
        {"EqualsInValue", "&k=x=y", true, {{"k", "x=y"}}},
        {"AmpersandInKey", "&a&b=1", true, {{"a&b", "1"}}},
        {"NoLeadingAmpersand", "C=19", false, {}},
        {"Empty", "", true, {}},
        {"EmptyKey", "&=v", true, {{"", "v"}}},
        {"GbkValue", "&C=31&M=\xC4\xE3\xBA\xC3&n=\xBF\xCD\xC8\xCB&i=kr", true,
         {{"C", "31"}, {"M", "\xC4\xE3\xBA\xC3"}, {"n", "\xBF\xCD\xC8\xCB"}, {"i", "kr"}}},
        {"Key79", "&" + std::string(79, 'k') + "=1", true, {{std::string(79, 'k'), "1"}}},
        {"Key80Fails", "&a=1&" + std::string(80, 'k') + "=1", false, {{"a", "1"}}},
        {"Key80FailsWithoutEquals", "&a=1&" + std::string(80, 'k'), false, {{"a", "1"}}},
        {"Value511", "&v=" + std::string(511, 'v'), true, {{"v", std::string(511, 'v')}}},
        {"Value512FailsKeepingEarlierPairs", "&a=1&v=" + std::string(512, 'v'), false, {{"a", "1"}}},
    };
}

class Parse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(Parse, StoresEveryPairAsAString)
{
    ValueTree tree;
    // Old content of both kinds, one of it under the key "C" that several rows set again. Neither
    // the stale string nor the integer 7 may survive the parse.
    tree.SetString("stale", "x");
    tree.SetInt("C", 7);
    EXPECT_EQ(GameConnection::ParseMessage(GetParam().text.c_str(), tree), GetParam().ok);
    std::map<std::string, std::string> got(tree.Strings().begin(), tree.Strings().end());
    EXPECT_EQ(got, GetParam().strings);
    EXPECT_TRUE(tree.Integers().empty());
    EXPECT_TRUE(tree.Children().empty());
}

INSTANTIATE_TEST_SUITE_P(Protocol, Parse, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProtocolParse, KeyWithSlashIsAPath)
{
    ValueTree tree;
    EXPECT_TRUE(GameConnection::ParseMessage("&C=37&t/a=5", tree));
    // The slash makes a child "t" that holds "a"; the value can be reached by the whole path or
    // through the child.
    EXPECT_EQ(tree.GetString("t/a"), "5");
    ASSERT_NE(tree.FindChild("t"), nullptr);
    EXPECT_EQ(tree.FindChild("t")->GetString("a"), "5");
}

TEST(ProtocolParse, OnReceivedDescramblesBeforeTheHook)
{
    // Overrides the hook to keep a copy of the text that OnReceived hands over.
    struct Probe : GameConnection {
        std::string seen;
        int OnMessage(char* text) override
        {
            seen = text;
            return 0;
        }
    } c;
    c.SetProtocolKey(ProtocolKey::Default());
    for (int mode : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        c.SetScrambleMode(mode);
        // A writable array, since Scramble and OnReceived both work on the buffer in place.
        char buf[] = "&C=30&M=hello world";
        c.Scramble(buf);
        // Without this check a Scramble that did nothing would let the test pass even if
        // OnReceived never descrambled.
        ASSERT_STRNE(buf, "&C=30&M=hello world");
        c.OnReceived(buf);
        EXPECT_EQ(c.seen, "&C=30&M=hello world") << "mode " << mode;
    }
}

} // namespace

}  // namespace kestrin
