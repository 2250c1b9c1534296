// The friend page, the message dialogs, the users online, the menu's small
// dialogs and registration, reached the way a user reaches them: through the
// program's own windows, against the stand-in servers.
#include "kestrin/social/qt/AboutDlg.h"
#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/social/qt/RegisterDlg.h"
#include "kestrin/social/qt/ScreenSetDlg.h"
#include "kestrin/social/qt/SiteDlg.h"
#include "kestrin/social/qt/TellRecvDlg.h"
#include "kestrin/social/qt/TellSendDlg.h"
#include "kestrin/social/qt/UserListDlg.h"
#include "kestrin/social/qt/WebStrip.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/menus/qt/CPropertyFrame.h"
#include "kestrin/shell/ClientApp.h"
#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/OutputDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/social/TellRecord.h"
#include "kestrin/state/ProgramFlags.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "testserver/HttpStandIn.h"
#include "testserver/RegistrationStandIn.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <cstring>
#include <fstream>
#include <iterator>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

using std::chrono::milliseconds;

void Shot(QWidget& w, const char* name)
{
    // Lets pending layout and paint events run first, so that the picture shows the current state.
    QApplication::processEvents();
    w.grab().save(QString::fromStdString(ShotPath(name)));
}

// Needs the complete row text, with its padding blanks at the end, and converts it from GBK
// because the widget holds Unicode.
bool Lists(const QListWidget* list, const std::string& gbk)
{
    return !list->findItems(QtText::FromGbk(gbk), Qt::MatchExactly).isEmpty();
}

// A file that cannot be opened yields an empty string, so a missing file shows up as a failed size
// check in the caller.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Writes the low byte of each unit first, whatever the byte order of the machine: 'r' (0x0072)
// becomes 72 00 and 侠 (0x4FA0) becomes A0 4F. No byte order mark or terminator is added.
std::string Utf16Le(const std::u16string& text)
{
    std::string bytes;
    for (char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Logged in as 812 (少侠) with one friend, 凯 (object 501, id 10086); the
// site, the server list and the registration port come from the stand-ins.
class SocialClient : public ::testing::Test {
protected:
    // Typed into the login dialog by Start, and also the folder name under which HistoryFile looks
    // for stored messages.
    static constexpr const char* kAccount = "20261226";

    // The application object has to exist before the client creates its first widget.
    SocialClient() : dir_("social_e2e") { ShellApp(); }

    ~SocialClient() override
    {
        // app_ is still empty when a test ended before Start created it.
        if (app_)
            app_->ExitInstance();
        // These flags belong to the whole process and outlive the fixture. They are cleared after
        // the client has shut down, and again in SetUp, so that no test sees the state of the one
        // before.
        AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
        PendingTellFrom = 0;
    }

    void SetUp() override
    {
        AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
        PendingTellFrom = 0;
        // The server answers only once a line beginning with "login" has come in. The friend's
        // details are the last record, which is why Start can take them as the sign that the rest
        // has arrived.
        ASSERT_TRUE(game_.LoadScenarioGbk("expect ^login\n"
                                          "send &C=18&M=江湖测试服&R=61&V=1.0&S=0&U=812\n"
                                          "send &C=17&O=812&N=少侠&I=shao xia\n"
                                          "send &C=10&R=1001&N=村口&I=cunkou&F=0&D=村口\n"
                                          "send &C=25&U=501&O=1\n"
                                          "send &C=34&U=501&N=凯&I=10086&r=侠客&t=大侠\n"));
        ASSERT_TRUE(game_.Start());
        RegistrationStandIn::Options r;
        // The answer goes out in two pieces; the registration tests expect it back as one text.
        r.replyPieces = {TextCodec::GbkToUtf8("注册成功！"), TextCodec::GbkToUtf8("你的帐号是 10087。")};
        registration_ = std::make_unique<RegistrationStandIn>(r);
        ASSERT_TRUE(registration_->Start());
        HttpStandIn::Response list;
        // One line of the server list: host, game port, registration port, name. It needs the
        // ports of both servers, so they are started before it is built.
        list.body = "127.0.0.1:" + std::to_string(game_.Port()) + ":" + std::to_string(registration_->Port()) +
                    ":测试一区\r\n";
        http_.SetResponse(list);
        ASSERT_TRUE(http_.Start());
    }

    // Runs the program up to its world; login runs `beforeLogin` inside the login dialog.
    bool Start(const std::function<void(LoginDlg&)>& beforeLogin = {})
    {
        ClientApp::Options o;
        o.folder = dir_.Path();
        o.changeFolder = false;
        o.site = QString("http://127.0.0.1:%1").arg(http_.Port());
        o.boxes = &boxes_;
        // Stands in for the user at the login dialog. beforeLogin runs first, with the dialog
        // still open, so a whole registration can take place before the account is filled in.
        o.runLogin = [&](LoginDlg& dlg) {
            if (beforeLogin)
                beforeLogin(dlg);
            dlg.findChild<QLineEdit*>("account")->setText(kAccount);
            dlg.findChild<QLineEdit*>("password")->setText("pw");
            dlg.OnOK();
            return dlg.result();
        };
        // Looks up runDialog only when a dialog opens, so a test may set it before or after Start.
        // Without one the dialog is answered with 0, which Qt defines as rejected.
        o.runDialog = [this](QDialog& dlg) { return runDialog ? runDialog(dlg) : 0; };
        // Stored before InitInstance, so the destructor shuts the client down even when starting
        // it fails.
        app_ = std::make_unique<ClientApp>(o);
        if (!app_->InitInstance({}))
            return false;
        app_->Main()->resize(635, 560);
        UiSession& s = app_->Session();
        // FindObject has nothing for 501 until the friend's record arrives, hence the check before
        // the id is read.
        if (!QTest::qWaitFor([&] { return s.FindObject(501) && s.FindObject(501)->GetString("user_id") == "10086"; },
                             8000)) {
            // Puts the text of the general output into the failure message, to show how far the
            // login got.
            ADD_FAILURE() << GeneralText();
            return false;
        }
        // Calls the timer's handler directly, so the tests need not wait for the timer to enter
        // the world.
        app_->Main()->OnTimer(MainWnd::kEnterWorld);
        return true;
    }

    FriendsWindow* Friends() const { return app_->Main()->FriendPage(); }
    std::string HistoryFile(const std::string& id) const
    {
        return dir_.Join("Info/Message/" + std::string(kAccount) + "/" + id + ".txt");
    }
    std::string GeneralText() const
    {
        return QtText::ToGbk(app_->Main()->Output()->General()->toPlainText());
    }

    // Members are destroyed in reverse order, so app_ goes before the message box recorder it
    // points to, before the servers and before its folder. Keep it declared after them.
    ScratchFolder dir_;
    TestServer game_;
    HttpStandIn http_;
    std::unique_ptr<RegistrationStandIn> registration_;
    MessageBoxRecorder boxes_;
    std::unique_ptr<ClientApp> app_;
    // Answers the dialogs the program opens; its return value is handed back as the dialog's
    // result.
    std::function<int(QDialog&)> runDialog;
};

TEST_F(SocialClient, PrivateMessagesThroughTheFriendPageAndTheTray)
{
    ASSERT_TRUE(Start());
    MainWnd* w = app_->Main();
    QTabWidget* sheet = w->SideFrame()->Sheet();
    ASSERT_EQ(sheet->count(), 4);
    EXPECT_EQ(sheet->tabText(3), QStringLiteral("好友"));
    FriendsWindow* friends = Friends();
    ASSERT_EQ(sheet->widget(3), friends);
    sheet->setCurrentWidget(friends);
    EXPECT_TRUE(Lists(friends->List(), "侠客        凯(10086)         "));
    // A selection that goes away takes the pop-up panel with it.
    friends->List()->setCurrentRow(friends->List()->count() - 1);
    w->ShowPopup(true, false);
    ASSERT_TRUE(w->IsPopupVisible());
    friends->List()->clearSelection();
    EXPECT_FALSE(w->IsPopupVisible());

    // A friend's message: queued, marked, stored in the account's folder.
    http_.SetResponse({200, "<html><body><p>Duskvale message board</p></body></html>"});
    // The percent sign in the text has to come through the queue, the file and the dialog
    // unchanged.
    ASSERT_TRUE(game_.SendRecord("&C=31&i=10086&n=凯&M=晚上见，100%不见不散！"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return friends->Book().UnreadCount() == 1; }, 5000));
    EXPECT_EQ(PendingTellFrom, 10086);
    EXPECT_STREQ(PendingTellName, "凯");
    // The same row as before with "(*)" added at its end, the mark for an unread message.
    EXPECT_TRUE(Lists(friends->List(), "侠客        凯(10086)          (*)"));
    std::string stored = FileBytes(HistoryFile("10086"));
    // The history file is a plain run of fixed-size records. In each, the name starts at byte 0,
    // the user id at 64 and the text at 96, all ended by a zero byte.
    ASSERT_EQ(stored.size(), sizeof(TellRecord));
    EXPECT_STREQ(stored.data(), "凯");
    EXPECT_STREQ(stored.data() + 64, "10086");
    EXPECT_STREQ(stored.data() + 96, "晚上见，100%不见不散！");
    Shot(*w, "kestrin-friend-page.png");

    // The tray icon's double-click shows it in the receive dialog.
    w->OnTrayDoubleClick();
    TellRecvDlg* recv = friends->RecvDialog("10086");
    ASSERT_TRUE(recv);
    EXPECT_TRUE(recv->isVisible());
    EXPECT_EQ(recv->MessageText(), "晚上见，100%不见不散！");
    // Opening the message uses it up: the pending sender and the unread count both go back to
    // zero.
    EXPECT_EQ(PendingTellFrom, 0);
    EXPECT_EQ(friends->Book().UnreadCount(), 0u);
    ASSERT_EQ(recv->HistoryList()->count(), 1);
    EXPECT_EQ(QtText::ToGbk(recv->HistoryList()->item(0)->text()), "【凯(10086)】晚上见，100%不见不散！");
    // The page loads in the background, so its text and the request are checked only after this
    // wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return recv->Web()->Loaded(); }, 5000));
    EXPECT_TRUE(recv->Web()->toPlainText().contains("message board"));
    EXPECT_EQ(http_.Requests().back().target, "/thread-121-1-1.html");
    recv->findChild<QPushButton*>("record")->click();
    Shot(*recv, "kestrin-tell-receive.png");

    // The reply typed in the send dialog reaches the server as one tell.
    recv->findChild<QPushButton*>("reply")->click();
    TellSendDlg* send = friends->SendDialog("10086");
    ASSERT_TRUE(send);
    ASSERT_TRUE(send->isVisible());
    // The line break tests the conversion to a single line. It turns into two blanks, and two more
    // follow at the end, giving "好的，  不见不散  ".
    send->MessageEdit()->setPlainText(QtText::FromGbk("好的，\n不见不散"));
    Shot(*send, "kestrin-tell-send.png");
    const std::size_t from = game_.Received().size();
    send->findChild<QPushButton*>("send")->click();
    const auto line = game_.WaitForLine("tell", milliseconds(5000), from);
    ASSERT_TRUE(line);
    // The tell is addressed to the object number 501, while the dialogs and the history file go by
    // the user id 10086.
    EXPECT_EQ(line->text, "812 tell 501 好的，  不见不散  ");
    EXPECT_FALSE(send->isVisible());
    stored = FileBytes(HistoryFile("10086"));
    // The reply is appended as a second record under the player's own name; the friend's message
    // stays in front of it.
    ASSERT_EQ(stored.size(), 2 * sizeof(TellRecord));
    EXPECT_STREQ(stored.data() + sizeof(TellRecord), "少侠");
    EXPECT_STREQ(stored.data() + sizeof(TellRecord) + 96, "好的，  不见不散  ");

    // A stranger's message is printed, never queued or stored.
    ASSERT_TRUE(game_.SendRecord("&C=31&i=lu_ren&n=路人&M=借过"));
    // Waiting for the printed line first makes the two checks below meaningful: by then the
    // message has been handled, so a wrongly queued one would show.
    ASSERT_TRUE(QTest::qWaitFor([&] { return GeneralText().find("【陌生人 路人(lu_ren)】告诉你:借过") != std::string::npos; },
                                5000));
    EXPECT_EQ(friends->Book().UnreadCount(), 0u);
    EXPECT_FALSE(std::ifstream(HistoryFile("lu_ren")).good());

    // Emotes arriving while the page shows them are listed at once.
    friends->findChildren<QRadioButton*>().at(1)->click();
    ASSERT_TRUE(friends->EmoteMode());
    ASSERT_TRUE(game_.SendRecord("&C=21&e=hi"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lists(friends->List(), "招呼"); }, 5000));
}

TEST_F(SocialClient, UsersOnlineFromTheMenu)
{
    ASSERT_TRUE(Start());
    MainWnd* w = app_->Main();
    ASSERT_TRUE(w->Users());
    EXPECT_FALSE(w->IsUserListVisible()) << "made hidden with the main window";
    // Reused for each command in this test, so that a wait cannot be satisfied by an earlier line.
    std::size_t from = game_.Received().size();
    w->Action(MainWnd::kWhoAll)->trigger();
    ASSERT_TRUE(game_.WaitForLine("who 0 0 0", milliseconds(5000), from));
    // This record carries only object numbers. 501 is known from the login, but 502 has no name
    // until its own record follows, and the open list must then refill itself.
    ASSERT_TRUE(game_.SendRecord("&C=33&n=2&i0=501&i1=502"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->IsUserListVisible(); }, 5000));
    ASSERT_TRUE(game_.SendRecord("&C=34&U=502&N=墨&I=55mo&r=掌门&t=剑客"));
    QListWidget* list = w->Users()->List();
    const std::string mo = "   掌门        剑客                 墨(55mo)          ";
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lists(list, mo); }, 5000)) << "refilled by the user's record";
    // Friends carry "(*)" in front where others have three blanks; 501 became a friend during the
    // login.
    EXPECT_TRUE(Lists(list, "(*)侠客        大侠                 凯(10086)         "));
    Shot(*w->Users(), "kestrin-users-online.png");

    // 502 is not a friend yet, so the toggle button has to send addfriend and not its opposite.
    list->setCurrentItem(list->findItems(QtText::FromGbk(mo), Qt::MatchExactly).at(0));
    from = game_.Received().size();
    w->Users()->ToggleButton()->click();
    EXPECT_TRUE(game_.WaitForLine("addfriend 502", milliseconds(5000), from));

    // The friend that a typed "t" waits for is selected when its record comes.
    w->Users()->hide();
    app_->Session().SelectObject(0);
    // Holds the user id, not the object number, so it can be matched only when the record with
    // I=55mo arrives. A match selects object 502 and empties the field.
    app_->Session().Player()->SetString("wait_target", "55mo");
    ASSERT_TRUE(game_.SendRecord("&C=25&U=502&O=1"));
    ASSERT_TRUE(game_.SendRecord("&C=34&U=502&N=墨&I=55mo&r=掌门&t=剑客"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->Session().Player()->GetString("wait_target").empty(); }, 5000));
    EXPECT_EQ(app_->Session().SelectedId(), 502);
    EXPECT_TRUE(Lists(app_->Main()->FriendPage()->List(), "掌门        墨(55mo)          "));
}

TEST_F(SocialClient, MenuDialogsSiteAboutAndWindowSize)
{
    ASSERT_TRUE(Start());
    MainWnd* w = app_->Main();
    std::vector<std::string> seen;
    // Shows each dialog without a modal loop of its own, acts on it by its type and hides it
    // again, so that the menu action returns to the test.
    runDialog = [&](QDialog& dlg) {
        dlg.show();
        if (auto* site = dynamic_cast<SiteDlg*>(&dlg)) {
            seen.push_back("site");
            EXPECT_TRUE(Lists(site->List(), "官方网站 http://127.0.0.1:" + std::to_string(http_.Port())));
            Shot(dlg, "kestrin-site.png");
        } else if (dynamic_cast<AboutDlg*>(&dlg)) {
            seen.push_back("about");
            Shot(dlg, "kestrin-about.png");
        } else if (auto* screen = dynamic_cast<ScreenSetDlg*>(&dlg)) {
            seen.push_back("screen");
            // The answer prepared for the message box also tells the two visits apart: mode 2 on
            // the first, with Cancel, and mode 0 on the second, with OK.
            screen->ChooseMode(boxes_.confirmAnswer ? 0 : 2);
            Shot(dlg, "kestrin-screen-size.png");
            screen->OnOK();
        }
        dlg.hide();
        return dlg.result();
    };
    w->Action(MainWnd::kSite)->trigger();
    w->RunCommand(MainWnd::kAbout);
    // Cancel keeps the program running, the chosen mode stored for the next start.
    boxes_.confirmAnswer = false;
    w->Action(MainWnd::kScreenSize)->trigger();
    // Also proves that one dialog was opened per command, and in this order.
    EXPECT_EQ(seen, (std::vector<std::string>{"site", "about", "screen"}));
    // The mode is a single byte at a fixed offset of the settings file. at() throws if the file is
    // too short, which fails the test.
    EXPECT_EQ(FileBytes(dir_.Join("client.cfg")).at(ScreenSetDlg::kSettingsOffset), 2);
    EXPECT_FALSE(ClientClosing);
    ASSERT_FALSE(boxes_.boxes.empty());
    EXPECT_EQ(boxes_.boxes.back().text, "下次启动本程序时才有效！\n\n你现在就关闭本程序吗？");
    // OK ends the program (here without leaving Qt's loop, which would stay left for later tests).
    bool ended = false;
    // Has to be set before the second visit, whose OK closes the window.
    w->onClosed = [&] { ended = true; };
    boxes_.confirmAnswer = true;
    w->Action(MainWnd::kScreenSize)->trigger();
    EXPECT_TRUE(ended);
    EXPECT_TRUE(ClientClosing);
    EXPECT_FALSE(w->isVisible());
}

TEST_F(SocialClient, RegistrationFromTheLoginDialogTalksToTheChosenServersPort)
{
    std::string reply;
    runDialog = [&](QDialog& dlg) {
        auto* reg = dynamic_cast<RegisterDlg*>(&dlg);
        EXPECT_TRUE(reg);
        if (!reg)
            return 0;
        EXPECT_EQ(QtText::ToGbk(reg->windowTitle()), "注册 - 测试一区");
        reg->findChild<QLineEdit*>("name")->setText(QtText::FromGbk("侠客"));
        reg->findChild<QLineEdit*>("password")->setText("pass88");
        reg->findChild<QLineEdit*>("email")->setText("hero@mail.cn");
        // The question differs from what a test could know in advance, so the answer is taken from
        // the dialog itself.
        reg->findChild<QLineEdit*>("answer")->setText(QString::number(reg->ExpectedAnswer()));
        reg->findChild<QComboBox*>("strength")->setCurrentText("20");
        reg->show();
        Shot(*reg, "kestrin-register.png");
        // The confirmation box is already recorded at this point, so the reply is recognised by
        // the count going up.
        const std::size_t before = boxes_.boxes.size();
        reg->findChild<QPushButton*>("register")->click();
        EXPECT_TRUE(QTest::qWaitFor([&] { return boxes_.boxes.size() > before; }, 5000));
        if (boxes_.boxes.size() > before)
            reply = boxes_.boxes.back().text;
        return 0;
    };
    // Registration runs nested inside the login: the button opens the confirmation, then the
    // dialog handled above, and only after that does Start fill in the account.
    ASSERT_TRUE(Start([](LoginDlg& login) { login.findChild<QPushButton*>("registerButton")->click(); }));
    ASSERT_GE(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, "将在服务器【测试一区】注册帐号，是否继续？");
    EXPECT_EQ(boxes_.boxes[0].caption, "注册确认");
    EXPECT_EQ(reply, "注册成功！你的帐号是 10087。");
    ASSERT_TRUE(registration_->WaitForRequests(1));
    // The request is UTF-16 text, low byte first. The 20 is the strength chosen above; 男性 and the
    // three 21s are values the test left as the dialog offered them.
    EXPECT_EQ(registration_->Requests()[0], Utf16Le(u"register 侠客 pass88 男性 hero@mail.cn 20 21 21 21"));
    // The login goes on to the game server afterwards.
    EXPECT_TRUE(app_->Session().Player());
}

TEST_F(SocialClient, AnAnswerThatComesAfterTheDialogClosedIsStillShown)
{
    runDialog = [&](QDialog& dlg) {
        auto* reg = dynamic_cast<RegisterDlg*>(&dlg);
        EXPECT_TRUE(reg);
        if (!reg)
            return 0;
        reg->findChild<QLineEdit*>("name")->setText(QtText::FromGbk("侠客"));
        reg->findChild<QLineEdit*>("password")->setText("pass88");
        reg->findChild<QLineEdit*>("email")->setText("hero@mail.cn");
        reg->findChild<QLineEdit*>("answer")->setText(QString::number(reg->ExpectedAnswer()));
        reg->findChild<QPushButton*>("register")->click();
        return 0; // closed at once, before anything came back
    };
    ASSERT_TRUE(Start([](LoginDlg& login) { login.findChild<QPushButton*>("registerButton")->click(); }));
    // Searches all recorded boxes, because the answer may come at any moment of the login that
    // follows and its position is not fixed.
    const auto answered = [&] {
        for (const auto& box : boxes_.boxes)
            if (box.text == "注册成功！你的帐号是 10087。")
                return true;
        return false;
    };
    // Keeps the event loop running, so that the late answer can be received and shown.
    EXPECT_TRUE(QTest::qWaitFor(answered, 5000));
    EXPECT_TRUE(registration_->WaitForRequests(1));
}

TEST_F(SocialClient, RegistrationAnsweredCancelOpensNothing)
{
    // Set before Start, since the confirmation appears during the login.
    boxes_.confirmAnswer = false;
    bool opened = false;
    runDialog = [&](QDialog&) {
        opened = true;
        return 0;
    };
    // Start must still succeed: refusing the registration leads back to the login dialog, which
    // then goes on as usual.
    ASSERT_TRUE(Start([](LoginDlg& login) { login.findChild<QPushButton*>("registerButton")->click(); }));
    EXPECT_FALSE(opened);
    // Passes when no request comes within 100 ms, so this short wait is spent in full on each good
    // run.
    EXPECT_FALSE(registration_->WaitForRequests(1, milliseconds(100)));
}

}  // namespace

}  // namespace kestrin
