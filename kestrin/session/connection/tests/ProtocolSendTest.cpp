/*
 * Checks byte for byte what a connection and SendLine put on the wire, using a fake socket that
 * records data and can be told to fail or to take few bytes at a time. The fixture gives the
 * connection a key and that socket before each test, and expected lines are built by scrambling
 * plain text with the same connection. Command lines come first, then login, batches, skill
 * requests and failed sends. The last tests call SendLine alone, without scrambling, for partial
 * sends, the time-out and the cut.
 */
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/connection/tests/RecordingLineSocket.h"
#include "kestrin/session/connection/SendLine.h"
#include "kestrin/session/model/Skill.h"

namespace kestrin {

namespace {

class Sending : public ::testing::Test {
protected:
    void SetUp() override
    {
        c.SetProtocolKey(ProtocolKey::Default());
        c.UseSendSocket(&sock);
    }
    // The scrambled form of plain text in the connection's mode.
    std::string Scr(std::string plain)
    {
        c.Scramble(plain.data());
        return plain;
    }
    // Scrambling a second time undoes the first, so the same call turns wire text back into plain
    // text.
    std::string Plain(std::string wire)
    {
        c.Scramble(wire.data());
        return wire;
    }
    // Registers a person under the id and makes it the player.
    void MakePlayer(int32_t id)
    {
        struct Access : GameConnection {
            static void Set(GameConnection& g, Character* p) { static_cast<Access&>(g).SetPlayer(p); }
        };
        Access::Set(c, static_cast<Character*>(c.GetOrCreateObject(id, false, nullptr)));
    }

    GameConnection c;
    RecordingLineSocket sock;
};

TEST_F(Sending, CommandLineCarriesThePlayerIdScrambledWithTabAndLineFeed)
{
    for (int mode : {0, 1}) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        sock.wire.clear();
        c.SetScrambleMode(mode);
        EXPECT_EQ(c.SendCommandLine("look"), 1);
        EXPECT_EQ(sock.wire, Scr("0 look") + "\t\n");
        EXPECT_EQ(sock.wire[1], ' ');
    }
}

TEST_F(Sending, CommandLineWithAPlayerUsesItsObjectId)
{
    MakePlayer(812);
    c.SendCommandLine("look");
    // "812 look" is 8 bytes; the unscrambled TAB and line feed make 10.
    ASSERT_EQ(sock.wire.size(), 10u);
    EXPECT_EQ(Plain(sock.wire.substr(0, 8)), "812 look");
    EXPECT_EQ(sock.wire.substr(8), "\t\n");
    sock.wire.clear();
    // A null command still sends the id and its blank.
    c.SendCommandLine(nullptr);
    EXPECT_EQ(sock.wire, Scr("812 ") + "\t\n");
}

TEST_F(Sending, LongCommandIsCutAt510BytesNeverInsideACharacter)
{
    const std::string ascii(600, 'a');
    c.SendCommandLine(ascii.c_str());
    // The id and its blank count towards the 510 bytes, so 508 of the 600 letters go out; TAB and
    // line feed come on top.
    EXPECT_EQ(sock.wire, Scr(("0 " + ascii).substr(0, 510)) + "\t\n");

    // "0 " + 'a' then double-byte characters: byte 510 would split one.
    sock.wire.clear();
    std::string gbk = "a";
    while (gbk.size() < 600)
        gbk += "\xC4\xE3";
    c.SendCommandLine(gbk.c_str());
    // "0 a" takes 3 bytes and 253 pairs take 506, which makes 509; one more byte would be half a
    // pair.
    EXPECT_EQ(sock.wire, Scr(("0 " + gbk).substr(0, 509)) + "\t\n");
}

TEST_F(Sending, LoginLineHasSixFieldsAndNoTab)
{
    c.SetCredentials("acct", "pw", "", "cardpw");
    EXPECT_EQ(c.SendLogin(), 1);
    ASSERT_EQ(sock.Lines().size(), 1u);
    ASSERT_EQ(sock.wire.back(), '\n');
    std::string plain = Plain(sock.Lines()[0]);
    std::string address = GameConnection::LocalAddress();
    // The empty third string keeps its separator, hence the two blanks before the last field.
    EXPECT_EQ(plain, "login " + address + " TG2.08 acct pw  cardpw");
    in_addr a;
    EXPECT_TRUE(address == "none" || inet_pton(AF_INET, address.c_str(), &a) == 1) << address;
    EXPECT_EQ(sock.wire.find('\t'), std::string::npos);
}

TEST_F(Sending, LoginStringsAreCutAt63Bytes)
{
    std::string longName(100, 'n');
    c.SetCredentials(longName.c_str(), nullptr, nullptr, nullptr);
    c.SendLogin();
    std::string plain = Plain(sock.Lines().at(0));
    // Null strings count as empty: the blanks after the name are the separators of the three
    // absent values.
    EXPECT_NE(plain.find(" TG2.08 " + std::string(63, 'n') + "   "), std::string::npos) << plain;
    EXPECT_EQ(plain.find(std::string(64, 'n')), std::string::npos);
}

TEST_F(Sending, BatchGoesOutAsOneLineOfScrambledRequests)
{
    c.AddToBatch("0 downloadskill 0 sword");
    c.AddToBatch("0 downloadskill 0 blade");
    c.AddToBatch(nullptr);
    EXPECT_TRUE(sock.wire.empty());
    c.FlushBatch();
    // Each request is scrambled by itself and closed by an unscrambled TAB; the line feed comes
    // once, at the flush.
    EXPECT_EQ(sock.wire, Scr("0 downloadskill 0 sword") + "\t" + Scr("0 downloadskill 0 blade") + "\t\n");
    EXPECT_EQ(c.BatchCount(), 0);
    c.FlushBatch();
    EXPECT_EQ(sock.Lines().size(), 1u) << "an empty batch sends nothing";
}

TEST_F(Sending, BatchFlushesEarlierRequestsBeforePassing500Bytes)
{
    // The leading "0 downloadskill 0 " is 18 bytes, so a and b are 218 bytes each and d is 118.
    const std::string a = "0 downloadskill 0 " + std::string(200, 'a');
    const std::string b = "0 downloadskill 0 " + std::string(200, 'b');
    const std::string d = "0 downloadskill 0 " + std::string(100, 'd');
    c.AddToBatch(a.c_str());
    c.AddToBatch(b.c_str()); // 219 + 1 + 218 = 438
    EXPECT_TRUE(sock.wire.empty());
    c.AddToBatch(d.c_str()); // 438 + 118 > 500
    ASSERT_EQ(sock.Lines().size(), 1u);
    EXPECT_EQ(sock.Lines()[0], Scr(a) + "\t" + Scr(b) + "\t");
    c.FlushBatch();
    ASSERT_EQ(sock.Lines().size(), 2u);
    EXPECT_EQ(sock.Lines()[1], Scr(d) + "\t");
}

TEST_F(Sending, OverlongBatchRequestGoesOutWholeOnItsOwnLine)
{
    const std::string small = "0 downloadskill 0 s";
    const std::string big = "0 downloadskill 0 " + std::string(700, 'x');
    // big is 718 bytes, above the 500 limit. Adding it first sends the waiting small request and
    // then big at once, which keeps the order; the last small starts a new batch.
    c.AddToBatch(small.c_str());
    c.AddToBatch(big.c_str());
    c.AddToBatch(small.c_str());
    c.FlushBatch();
    auto lines = sock.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], Scr(small) + "\t");
    EXPECT_EQ(lines[1], Scr(big) + "\t");
    EXPECT_EQ(lines[2], Scr(small) + "\t");
}

TEST_F(Sending, RequestLongerThanALineKeepsItsTabWithinTheLineCut)
{
    const std::string head = "0 downloadskill 0 ";
    // The head is 18 bytes, so pairs end on even counts: 501 of them reach 1020, and byte 1021
    // would be half of the next one.
    std::string gbk = head;
    while (gbk.size() < 1100)
        gbk += "\xC4\xE3";
    struct Case {
        std::string request;
        std::size_t kept;  // bytes before the TAB
    };
    // 1021 bytes and the TAB fill the 1022 a line may carry; a double-byte
    // character across the cut is left out whole.
    for (const Case& k : {Case{head + std::string(1100, 'x'), 1021}, Case{gbk, 1020}}) {
        SCOPED_TRACE(testing::Message() << "keeps " << k.kept);
        sock.wire.clear();
        c.AddToBatch(k.request.c_str());
        EXPECT_EQ(c.BatchCount(), 0);
        EXPECT_EQ(sock.wire, Scr(k.request.substr(0, k.kept)) + "\t\n") << k.kept;
    }
}

TEST_F(Sending, SkillRequestQueuesOneDownloadPerCallUntilItsDescriptionCame)
{
    // The two calls with true before the description arrives queue one request each, even for the
    // same skill, while false only looks it up. Once "download" is 1, true queues nothing, which
    // leaves two requests.
    Skill* s = c.GetSkill("sword", true);
    EXPECT_EQ(c.GetSkill("sword", true), s);
    EXPECT_EQ(c.GetSkill("sword", false), s);
    EXPECT_EQ(s->GetString("name"), "\xC6\xD5\xCD\xA8\xBC\xBC\xC4\xDC"); // 普通技能
    s->SetInt("download", 1);
    c.GetSkill("sword", true);
    c.FlushBatch();
    EXPECT_EQ(sock.wire, Scr("0 downloadskill 0 sword") + "\t" + Scr("0 downloadskill 0 sword") + "\t\n");
}

TEST_F(Sending, SendReportsAFailedLine)
{
    MakePlayer(812);
    struct Case {
        const char* name;
        std::function<int()> send;
    };
    const Case cases[] = {
        {"SendCommand", [&] { return c.SendCommand("look"); }},
        {"SendCommandLine", [&] { return c.SendCommandLine("look"); }},
        {"SendScrambled", [&] { return c.SendScrambled("812 look"); }},
        {"SendLogin", [&] { return c.SendLogin(); }},
        {"SendLoginLine", [&] { return c.SendLoginLine("login x"); }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // The fake socket counts waits since the last clear, so both runs start from an empty
        // list: 0 makes the first wait fail, -1 lets all succeed.
        sock.waits.clear();
        sock.writableFor = 0;
        EXPECT_EQ(k.send(), 0) << k.name;
        sock.waits.clear();
        sock.writableFor = -1;
        EXPECT_EQ(k.send(), 1) << k.name;
    }
    EXPECT_EQ(sock.Lines().size(), std::size(cases)) << "only the sends that could go out";
}

TEST_F(Sending, CommandNeedsAPlayerAndMayBeHandledLocally)
{
    // Local takes the text "local" itself. SendCommand then returns 1 without sending and leaves
    // "idle" as it was, while a command that goes out sets "idle" to 0. With no player it returns
    // 0 and sends nothing.
    struct Local : GameConnection {
        int HandleLocalCommand(const char* text) override { return std::string(text) == "local"; }
        void Become(Character* p) { SetPlayer(p); }
    } s;
    s.SetProtocolKey(ProtocolKey::Default());
    s.UseSendSocket(&sock);
    EXPECT_EQ(s.SendCommand("look"), 0);
    EXPECT_TRUE(sock.wire.empty());

    auto* p = static_cast<Character*>(s.GetOrCreateObject(5, false, nullptr));
    s.Become(p);
    p->SetInt("idle", 9);
    EXPECT_EQ(s.SendCommand("local"), 1);
    EXPECT_TRUE(sock.wire.empty());
    EXPECT_EQ(p->GetInt("idle"), 9);

    EXPECT_EQ(s.SendCommand("look"), 1);
    EXPECT_EQ(p->GetInt("idle"), 0);
    std::string plain = "5 look";
    s.Scramble(plain.data());
    EXPECT_EQ(sock.wire, plain + "\t\n");
}

// ---- SendLine itself ----

TEST(ProtocolSendLine, KeepsSendingUntilEveryByteIsOut)
{
    RecordingLineSocket s;
    s.perSend = 3;
    EXPECT_TRUE(SendLine(s, "0 hello", 0));
    EXPECT_EQ(s.wire, "0 hello\n");
    // Seven bytes and the line feed make 8, sent as 3, 3 and 2.
    EXPECT_EQ(s.sends, 3);
}

TEST(ProtocolSendLine, FailsWhenTheSocketStopsBeingWritable)
{
    RecordingLineSocket s;
    s.perSend = 3;
    s.writableFor = 1;
    EXPECT_FALSE(SendLine(s, "0 hello", 0));
    // The first wait succeeds and 3 bytes go out; the second fails, and what was sent stays sent.
    EXPECT_EQ(s.wire, "0 h");
}

TEST(ProtocolSendLine, FailsOnASendError)
{
    RecordingLineSocket s;
    s.failSends = true;
    EXPECT_FALSE(SendLine(s, "x", 1));
}

TEST(ProtocolSendLine, TimeOutIsInWholeSecondsWithThreeForNone)
{
    struct Case {
        int seconds;
        int expectMs;
    };
    for (Case k : {Case{0, 3000}, Case{-4, 3000}, Case{5, 5000}}) {
        SCOPED_TRACE(testing::Message() << k.seconds << " s");
        RecordingLineSocket s;
        ASSERT_TRUE(SendLine(s, "x", k.seconds));
        ASSERT_EQ(s.waits.size(), 1u);
        // The bounds allow for clock time spent before the wait: 5 seconds may show as more than
        // 4500 and up to 5000 ms.
        EXPECT_LE(s.waits[0], k.expectMs);
        EXPECT_GT(s.waits[0], k.expectMs - 500) << k.seconds;
    }
}

TEST(ProtocolSendLine, CutsAt1022BytesNeverInsideACharacter)
{
    RecordingLineSocket s;
    std::string ascii(1500, 'a');
    SendLine(s, ascii.c_str(), 0);
    EXPECT_EQ(s.wire, std::string(1022, 'a') + "\n");

    RecordingLineSocket g;
    std::string gbk = "a";
    while (gbk.size() < 1500)
        gbk += "\xC4\xE3";
    SendLine(g, gbk.c_str(), 0);
    // 'a' and 510 pairs make 1021; byte 1022 would be the first half of the next pair.
    EXPECT_EQ(g.wire, gbk.substr(0, 1021) + "\n");
}

} // namespace

}  // namespace kestrin
