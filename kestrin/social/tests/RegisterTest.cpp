/*
 * Tests the checks a registration passes through and the client that sends the finished line to a
 * server. The checks are compared with tables of input and expected answer. The client tests go
 * through the fixture's Run, which sends one line to a local server and pumps the event queue
 * until the reply callback has run. Chinese literals are handled as GBK, two bytes a character,
 * while the request travels as UTF-16LE and the reply as UTF-8.
 */
#include "kestrin/social/RegisterChecks.h"
#include "kestrin/social/RegisterClient.h"

#include "platform/text/TextCodec.h"
#include "platform/ui/EventQueue.h"
#include "testserver/RegistrationStandIn.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

TEST(RegisterChecksTest, Names)
{
    const std::string length = "对不起，你的中文名字必须是 1 到 4 个中文字。";
    const std::string control = "对不起，你的中文名字不能用控制字元。";
    const std::string chinese = "对不起，请您用「中文」取名字。";
    const std::string odd = "对不起，请您起个象「名字」的名字。";
    const std::string confusing = "对不起，这种名字会造成其他人的困扰。";
    // Length is a matter of bytes: one byte fails, two and eight pass, ten fail, so "ab" is as
    // long as one Chinese character. The pronoun is refused only as the whole name; at the start
    // of a longer one it passes.
    struct Case {
        const char* what;
        std::string name, message;
    } cases[] = {
        {"one character", "侠", ""},
        {"four characters", "东方不败", ""},
        {"five characters", "东方不败了", length},
        {"one byte", "a", length},
        {"two ASCII letters", "ab", ""},
        {"second byte below 0xA1", "\xB0\x40", chinese},
        {"blank", "侠 a", control},
        {"forbidden character", "侠！", odd},
        {"pronoun alone", "你", confusing},
        {"pronoun at the start", "你好", ""},
        {"digits", "12", chinese},
        // High bytes are not control characters.
        {"high bytes all through", "\xFE\xFE\xB0\xA1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RegisterChecks::CheckName(c.name), c.message);
    }
}

TEST(RegisterChecksTest, PasswordEmailAttributes)
{
    EXPECT_EQ(RegisterChecks::CheckPassword(""), "密码长度必须在1-15之间");
    EXPECT_EQ(RegisterChecks::CheckPassword(std::string(16, 'a')), "密码长度必须在1-15之间");
    EXPECT_EQ(RegisterChecks::CheckPassword("abc_1"), "密码只能由数字和英文组成");
    EXPECT_EQ(RegisterChecks::CheckPassword("密码"), "密码只能由数字和英文组成");
    EXPECT_EQ(RegisterChecks::CheckPassword("Abc123"), "");

    struct Mail {
        const char* address;
        bool ok;
    } mails[] = {{"a@b.c", true}, {"ab@cd", false}, {"a@b.", false}, {"@b.c", false},
                 {"a@b.c.", true}, {"a.b@c", false}, {"a b@c.d", false}, {"侠@b.c", false}};
    for (const Mail& m : mails) {
        SCOPED_TRACE(m.address);
        EXPECT_EQ(RegisterChecks::CheckEmail(m.address), m.ok);
    }
    EXPECT_EQ(RegisterChecks::CheckAttributes(21, 21, 21, 21), "");
    // These add up to 85, one over the limit, with each value in range.
    EXPECT_EQ(RegisterChecks::CheckAttributes(30, 30, 14, 11), "四项属性之和不能大于84");
    EXPECT_EQ(RegisterChecks::CheckAttributes(10, 21, 21, 21), "属性值必须在11-30之间");
    // The sum is 94, so both rules are broken and the range message must win.
    EXPECT_EQ(RegisterChecks::CheckAttributes(21, 21, 21, 31), "属性值必须在11-30之间");
}

TEST(RegisterLineTest, GbkLineGoesOutAsUtf16le)
{
    const std::string line = RegisterClient::FormatLine("侠客", "pw1", 1, "a@b.c", 20, 21, 22, 23);
    EXPECT_EQ(line, "register 侠客 pw1 女性 a@b.c 20 21 22 23");
    // 侠 is U+4FA0, so its low byte A0 goes first. The length 4 is given because the expected bytes
    // contain a zero.
    const std::string bytes = RegisterClient::Encode("r侠");
    EXPECT_EQ(bytes, std::string("r\0\xA0\x4F", 4));
}

class RegisterClientTest : public ::testing::Test {
protected:
    std::optional<RegisterClient::Reply> Run(RegistrationStandIn& stand, const std::string& host, int port,
                                             int limitMs = RegisterClient::kLimitMs)
    {
        // Declared before the client, so the callback's reference outlives it. It stays empty when
        // no reply comes within 15 seconds, which the callers catch with ASSERT_TRUE.
        std::optional<RegisterClient::Reply> got;
        RegisterClient client(queue_, limitMs);
        client.Start(host, port, RegisterClient::FormatLine("侠客", "secret9", 0, "a@b.c", 21, 21, 21, 21),
                     [&](const RegisterClient::Reply& r) { got = r; });
        queue_.RunUntil([&] { return got.has_value(); }, std::chrono::milliseconds(15000));
        return got;
    }
    EventQueue queue_;
};

TEST_F(RegisterClientTest, RequestBytesAndAReplyJoinedFromSplitPieces)
{
    // "注册成功" in UTF-8 with its second character split between two writes.
    const std::string utf8 = TextCodec::GbkToUtf8("注册成功");
    RegistrationStandIn::Options o;
    // The 12 bytes are cut at 4 and 7, inside the second and also the third character, so the
    // pieces decode only once joined.
    o.replyPieces = {utf8.substr(0, 4), utf8.substr(4, 3), utf8.substr(7)};
    RegistrationStandIn stand(o);
    ASSERT_TRUE(stand.Start());
    const auto reply = Run(stand, "127.0.0.1", stand.Port());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, RegisterClient::Reply::Outcome::Answered);
    EXPECT_EQ(reply->text, "注册成功");

    ASSERT_TRUE(stand.WaitForRequests(1));
    EXPECT_EQ(stand.Requests()[0], RegisterClient::Encode("register 侠客 secret9 男性 a@b.c 21 21 21 21"));
    for (const std::string& entry : stand.LogText())
        EXPECT_EQ(entry.find("secret9"), std::string::npos) << entry;
}

TEST_F(RegisterClientTest, AnEndlessReplyIsCutOnACharacterAndNoLongerRead)
{
    // 64 KiB pieces of three-byte characters, far past any answer's size.
    std::string piece;
    // Stops at 65538 bytes, which is 21846 whole characters.
    while (piece.size() < 65536)
        piece += TextCodec::GbkToUtf8("册");
    RegistrationStandIn::Options o;
    o.replyPieces.assign(64, piece);
    o.pieceGapMs = 5;
    RegistrationStandIn stand(o);
    ASSERT_TRUE(stand.Start());
    const auto reply = Run(stand, "127.0.0.1", stand.Port());
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, RegisterClient::Reply::Outcome::Answered);
    std::string want;
    // The limit counts received UTF-8 bytes, three a character, while the returned text is GBK.
    // What the division leaves over must not show up as a broken character.
    for (std::size_t k = 0; k < RegisterClient::kReplyMax / 3; ++k)
        want += "册";
    EXPECT_EQ(reply->text.size(), want.size());
    EXPECT_TRUE(reply->text == want) << "whole characters up to the limit, nothing more";
}

TEST_F(RegisterClientTest, RefusedConnectAndSilentServer)
{
    // Starting and stopping a server yields a port where nothing listens any more.
    RegistrationStandIn closed;
    ASSERT_TRUE(closed.Start());
    const int port = closed.Port();
    closed.Stop();
    auto reply = Run(closed, "127.0.0.1", port);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, RegisterClient::Reply::Outcome::ConnectFailed);
    EXPECT_NE(reply->errorCode, 0);

    RegistrationStandIn::Options o;
    o.silent = true;
    RegistrationStandIn silent(o);
    ASSERT_TRUE(silent.Start());
    const auto start = std::chrono::steady_clock::now();
    // The short limit replaces the default; finishing within 5 seconds shows that the client gave
    // up by itself, not Run's 15 second wait.
    reply = Run(silent, "127.0.0.1", silent.Port(), 600);
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->outcome, RegisterClient::Reply::Outcome::NoAnswer);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

} // namespace

}  // namespace kestrin
