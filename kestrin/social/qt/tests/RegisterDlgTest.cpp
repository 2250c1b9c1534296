#include "kestrin/social/qt/RegisterDlg.h"
#include "kestrin/social/qt/tests/DialogsFixture.h"
#include "kestrin/social/RegisterClient.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "testserver/RegistrationStandIn.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

class RegisterDlgTest : public DialogsFixture {
protected:
    // Only one attribute is set; the other three stay at 21, as the request in the first test
    // shows. The default thus gives 4 * 21 = 84, just the allowed sum.
    static void Fill(RegisterDlg& dlg, const std::string& name, const std::string& password,
                     const std::string& email, int answer, const char* strength = "21")
    {
        dlg.findChild<QLineEdit*>("name")->setText(QtText::FromGbk(name));
        dlg.findChild<QLineEdit*>("password")->setText(QtText::FromGbk(password));
        dlg.findChild<QLineEdit*>("email")->setText(QtText::FromGbk(email));
        dlg.findChild<QLineEdit*>("answer")->setText(QString::number(answer));
        dlg.findChild<QComboBox*>("strength")->setCurrentText(strength);
    }
    static void Click(RegisterDlg& dlg) { dlg.findChild<QPushButton*>("register")->click(); }
};

TEST_F(RegisterDlgTest, RegistersThroughTheStandInAndShowsTheWholeReply)
{
    // The reply's UTF-8 arrives in three pieces, one character split.
    const std::string utf8 = TextCodec::GbkToUtf8("注册成功！你的帐号是 10086。");
    RegistrationStandIn::Options o;
    // These Chinese characters take three bytes each, so the cut after byte 2 falls inside the
    // first and the cut after byte 10 inside the fourth. Decoding piece by piece would spoil both.
    o.replyPieces = {utf8.substr(0, 2), utf8.substr(2, 8), utf8.substr(10)};
    RegistrationStandIn stand(o);
    ASSERT_TRUE(stand.Start());

    MessageBoxRecorder boxes;
    RegisterDlg dlg("127.0.0.1", stand.Port(), "一区", boxes);
    EXPECT_EQ(QtText::ToGbk(dlg.windowTitle()), "注册 - 一区");
    // 20 sets this attribute apart from the three at 21, so its place in the request can be seen.
    Fill(dlg, "侠客", "pass88", "hero@mail.cn", dlg.ExpectedAnswer(), "20");
    dlg.findChild<QRadioButton*>("female")->setChecked(true);
    dlg.show();
    PumpUntil([] { return false; }, 100);
    Shot(dlg, "registration_dialog");
    const int oldAnswer = dlg.ExpectedAnswer();
    Click(dlg);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }));
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "注册成功！你的帐号是 10086。");
    EXPECT_EQ(boxes.boxes[0].caption, "提示");

    ASSERT_TRUE(stand.WaitForRequests(1));
    // 力量, 体质, 智慧, 敏捷 in that order, as UTF-16LE.
    std::u16string wide = u"register 侠客 pass88 女性 hero@mail.cn 20 21 21 21";
    std::string expected;
    // Low byte first: 'r' becomes 72 00, and U+4FA0 becomes A0 4F.
    for (char16_t c : wide) {
        expected.push_back(static_cast<char>(c & 0xFF));
        expected.push_back(static_cast<char>(c >> 8));
    }
    EXPECT_EQ(stand.Requests()[0], expected);
    // The password is in the request but must stay out of the log.
    for (const std::string& entry : stand.LogText())
        EXPECT_EQ(entry.find("pass88"), std::string::npos) << entry;
    // A new question for the next attempt (or, rarely, the same sum again).
    EXPECT_TRUE(dlg.findChild<QLineEdit*>("answer")->text().isEmpty());
    (void)oldAnswer;
}

TEST_F(RegisterDlgTest, LocalChecksStopBeforeAnythingIsSent)
{
    RegistrationStandIn stand;
    ASSERT_TRUE(stand.Start());
    // Each row breaks one rule and keeps the others, so the message tells which check spoke. The
    // name has five characters where four are allowed, and strength 30 makes 30 + 3 * 21 = 93,
    // over 84.
    struct Case {
        const char* what;
        std::string name, password, email;
        int answerDelta;
        const char* strength;
        std::string message;
    } cases[] = {
        {"wrong answer", "侠客", "pw", "a@b.c", 1, "21", "验证问题回答错误"},
        {"name", "侠客侠客侠", "pw", "a@b.c", 0, "21", "对不起，你的中文名字必须是 1 到 4 个中文字。"},
        {"password", "侠客", "p-w", "a@b.c", 0, "21", "密码只能由数字和英文组成"},
        {"e-mail", "侠客", "pw", "a@b", 0, "21", "邮箱地址错误"},
        {"attributes", "侠客", "pw", "a@b.c", 0, "30", "四项属性之和不能大于84"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh recorder and dialog for each case, so no box or question carries over.
        MessageBoxRecorder boxes;
        RegisterDlg dlg("127.0.0.1", stand.Port(), "", boxes);
        Fill(dlg, c.name, c.password, c.email, dlg.ExpectedAnswer() + c.answerDelta, c.strength);
        Click(dlg);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, c.message);
        EXPECT_FALSE(dlg.Busy());
    }
    EXPECT_FALSE(stand.WaitForRequests(1, std::chrono::milliseconds(200)));
}

TEST_F(RegisterDlgTest, SilentServerNeverBlocksTheWindowAndEndsInAMessage)
{
    RegistrationStandIn::Options o;
    o.silent = true;
    RegistrationStandIn stand(o);
    ASSERT_TRUE(stand.Start());
    MessageBoxRecorder boxes;
    RegisterDlg dlg("127.0.0.1", stand.Port(), "", boxes, nullptr, 800);
    Fill(dlg, "侠客", "pw", "a@b.c", dlg.ExpectedAnswer());
    const auto start = std::chrono::steady_clock::now();
    Click(dlg);
    // The click may only start the exchange; waiting for the silent server in it would freeze the
    // window.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));
    EXPECT_TRUE(dlg.Busy());
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, 5000));
    EXPECT_EQ(boxes.boxes[0].text, "注册服务器没有回应，请稍后再试。");

    stand.Stop();
    boxes.boxes.clear();
    // The expected answer is read again, since the question may have changed after the last
    // attempt.
    Fill(dlg, "侠客", "pw", "a@b.c", dlg.ExpectedAnswer());
    Click(dlg);
    ASSERT_TRUE(PumpUntil([&] { return !boxes.boxes.empty(); }, 5000));
    // Compares only the start of the text, as the error code after it depends on the system.
    EXPECT_EQ(boxes.boxes[0].text.rfind("连接注册服务器失败，错误码", 0), 0u) << boxes.boxes[0].text;
}

} // namespace

}  // namespace kestrin
