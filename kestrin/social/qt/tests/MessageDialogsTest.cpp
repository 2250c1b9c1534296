/*
 * Tests private messages from their arrival to the reply, through the friend page and its two
 * dialogs. The first test talks to a scripted server over a real connection; the others feed
 * server lines straight into a recording session. In both, TellSession passes the session's events
 * to the page, so the page is linked before any message comes. PendingTellFrom outlives a test and
 * is therefore set to 0 before each one starts.
 */
#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/social/qt/TellRecvDlg.h"
#include "kestrin/social/qt/TellSendDlg.h"
#include "kestrin/social/qt/tests/DialogsFixture.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/game/tests/NetSession.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "testserver/TestServer.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

// The session of the windows, as the program's own will be: private
// messages go to the friend page, friend changes refill it.
template <class Base>
class TellSession : public Base {
public:
    void OnTell(const char* id, const char* name, const char* text) override
    {
        // The page answers false for a sender it has no dialogs for, and the message then takes
        // the session's default way, as it does when no page is linked.
        if (!page || !page->OnTell(id, name, text))
            this->DefaultTell(id, name, text);
    }
    void OnFriendChanged(WorldObject* user, int32_t added) override
    {
        // The whole list is filled again, so it does not matter which user changed or how.
        if (page)
            page->FillFriendList();
    }
    void OnUserRecord(WorldObject* user) override
    {
        if (page)
            page->FillFriendList();
    }
    FriendsWindow* page = nullptr;
};

class MessageDialogsTest : public DialogsFixture {};

TEST_F(MessageDialogsTest, TellArrivesIsShownAndStoredAndTheReplyReachesTheServer)
{
    TestServer server;
    std::string error;
    // The order counts: 501 becomes a friend and gets the account kai01 before the message from
    // kai01 arrives. Otherwise it would be treated as a stranger's and never reach the page.
    ASSERT_TRUE(server.LoadScenarioGbk("expect ^login\n"
                                       "send &C=18&M=S&U=100\n"
                                       "send &C=17&O=100&N=英雄&I=hero1\n"
                                       "send &C=25&U=501&O=1\n"
                                       "send &C=34&U=501&N=凯&I=kai01&r=侠客&t=大侠\n"
                                       "send &C=31&i=kai01&n=凯&M=晚上见，100%不见不散！\n",
                                       &error))
        << error;
    ASSERT_TRUE(server.Start(&error)) << error;

    MessageBoxRecorder boxes;
    TellSession<NetSession> session;
    FriendsWindow page(session, boxes, "");
    // The history goes to the test's own folder, so the counts below see only this test's records.
    page.SetHistory(TellHistory(folder_.string()));
    page.resize(340, 260);
    session.page = &page;
    PendingTellFrom = 0;
    session.SetConnectTarget("127.0.0.1", server.Port(), nullptr, 0, nullptr, nullptr);
    session.SetCredentials("hero", "secret", "", "");
    session.Connect();
    // The session's events wait in its own queue, which Qt's loop does not run; without this pump
    // the message would never reach the page.
    auto pump = [&] { session.queue.RunPending(); };
    ASSERT_TRUE(PumpUntil([&] { return page.Book().UnreadCount() == 1; }, 10000, pump));

    // Stored at once, marked on the page.
    const std::vector<TellRecord> stored = page.Book().History().Load("kai01");
    ASSERT_EQ(stored.size(), 1u);
    // The percent sign must come through as it was sent, not be taken as part of a format.
    EXPECT_EQ(stored[0].Text(), "晚上见，100%不见不散！");
    EXPECT_EQ(PendingTellFrom, 0) << "an id without leading digits";
    EXPECT_EQ(std::string(PendingTellName), "凯");
    // Four rows stand above the first friend, so reading item 4 needs at least five.
    ASSERT_GE(page.List()->count(), 5);
    EXPECT_EQ(QtText::ToGbk(page.List()->item(4)->text()), "侠客        凯(kai01)          (*)");
    page.show();
    Shot(page, "friends_window");

    // A double-click on the friend shows the message.
    session.SelectObject(501);
    // The double-click acts on the session's selected object, which is why 501 is selected first.
    page.OnFriendDblClk();
    TellRecvDlg* recv = page.RecvDialog("kai01");
    ASSERT_TRUE(recv);
    EXPECT_TRUE(recv->isVisible());
    EXPECT_EQ(recv->Name(), "凯");
    EXPECT_EQ(recv->Account(), "kai01");
    EXPECT_EQ(recv->MessageText(), "晚上见，100%不见不散！");
    ASSERT_EQ(recv->HistoryList()->count(), 1);
    EXPECT_EQ(QtText::ToGbk(recv->HistoryList()->item(0)->text()), "【凯(kai01)】晚上见，100%不见不散！");
    // Showing the message took it off the queue, so "next" below finds nothing.
    EXPECT_EQ(page.Book().UnreadCount(), 0u);
    recv->findChild<QPushButton*>("record")->click();
    EXPECT_TRUE(recv->Expanded());
    // The condition never holds: this just runs events for 100 ms, so that the widened dialog is
    // laid out before its picture is taken.
    PumpUntil([] { return false; }, 100);
    Shot(*recv, "message_receive_dialog");

    // Next with nothing queued says so.
    recv->findChild<QPushButton*>("next")->click();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "消息显示完毕!");

    // Reply: two typed lines go out as one tell.
    recv->findChild<QPushButton*>("reply")->click();
    TellSendDlg* send = page.SendDialog("kai01");
    ASSERT_TRUE(send);
    EXPECT_TRUE(send->isVisible());
    EXPECT_FALSE(recv->isVisible());
    EXPECT_EQ(send->Account(), "kai01");
    send->MessageEdit()->setPlainText(QtText::FromGbk("好的，\n不见不散"));
    send->findChild<QPushButton*>("record")->click();
    PumpUntil([] { return false; }, 100);
    Shot(*send, "message_send_dialog");
    std::vector<int32_t> effects;
    // Set only now, so that effects holds nothing but what the send click plays.
    page.SetEffectHook([&](int32_t slot) { effects.push_back(slot); });
    send->findChild<QPushButton*>("send")->click();
    EXPECT_EQ(effects, std::vector<int32_t>{1}) << "the sent-message sound";

    const std::size_t from = 0;
    const auto line = server.WaitForLine("tell", std::chrono::milliseconds(5000), from);
    ASSERT_TRUE(line);
    // Each typed line is followed by two spaces in place of its line break, the last one too. The
    // message is addressed by object number, 501, not by account.
    EXPECT_EQ(line->text, "100 tell 501 好的，  不见不散  ");
    EXPECT_FALSE(send->isVisible());

    const std::vector<TellRecord> after = page.Book().History().Load("kai01");
    // One received and one sent: both lie under the friend's id, though the sent record carries
    // the player's own name and id.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[1].Name(), "英雄");
    EXPECT_EQ(after[1].Id(), "hero1");
    EXPECT_EQ(after[1].Text(), "好的，  不见不散  ");
    session.Disconnect();
}

// A session of its own, no server: a friend and a stranger.
class FriendPageTest : public DialogsFixture {
protected:
    void SetUp() override
    {
        // The base makes folder_, which the history needs.
        DialogsFixture::SetUp();
        page_.SetHistory(TellHistory(folder_.string()));
        session_.page = &page_;
        session_.EnterInn(100);
        session_.Feed("&C=25&U=501&O=1");
        session_.Feed("&C=34&U=501&N=凯&I=kai01&r=r&t=t");
        session_.Feed("&C=25&U=502&O=1");
        // This id starts with digits on purpose: its message sets PendingTellFrom to 55, while one
        // from kai01 would leave 0.
        session_.Feed("&C=34&U=502&N=墨&I=55mo&r=r&t=t");
        // Drops what the setup sent, so Sent() later shows only the test's own lines.
        session_.Forget();
        PendingTellFrom = 0;
    }
    MessageBoxRecorder boxes_;
    TellSession<RecordingSession> session_;
    // Declared last: it is built on session_ and boxes_ and must be destroyed before them.
    FriendsWindow page_{session_, boxes_, ""};
};

TEST_F(FriendPageTest, StuckPendingMarkDoesNotBlockTheNextFriend)
{
    session_.Feed("&C=31&i=55mo&n=墨&M=hi");
    EXPECT_EQ(PendingTellFrom, 55);
    // The sender's pair goes before the message is read.
    page_.RemoveFriendDialogs("55mo");
    session_.SelectObject(501);
    page_.OnFriendDblClk();
    TellSendDlg* send = page_.SendDialog("kai01");
    ASSERT_TRUE(send);
    EXPECT_TRUE(send->isVisible()) << "the send dialog opens despite the stale mark";
}

TEST_F(FriendPageTest, LivePendingMessageKeepsOtherDialogsShutAndEmptyTextIsRefused)
{
    session_.Feed("&C=31&i=55mo&n=墨&M=hi");
    session_.SelectObject(501);
    page_.OnFriendDblClk();
    // The unread message from 55mo keeps this dialog hidden; once it has been read, the same
    // double-click opens it.
    EXPECT_FALSE(page_.SendDialog("kai01")->isVisible());
    session_.SelectObject(502);
    page_.OnFriendDblClk();
    EXPECT_TRUE(page_.RecvDialog("55mo")->isVisible());
    session_.SelectObject(501);
    page_.OnFriendDblClk();
    TellSendDlg* send = page_.SendDialog("kai01");
    ASSERT_TRUE(send->isVisible());
    send->findChild<QPushButton*>("send")->click();
    ASSERT_EQ(boxes_.boxes.size(), 1u);
    EXPECT_EQ(boxes_.boxes[0].text, "不能发送空消息!");
    EXPECT_TRUE(send->isVisible());
    // The box comes instead of the message: nothing went out to the server.
    EXPECT_TRUE(session_.Sent().empty());
}

TEST_F(FriendPageTest, DeleteRemovesThePairAfterItsClick)
{
    TellSendDlg* send = page_.SendDialog("kai01");
    ASSERT_TRUE(send);
    // The dialog was not opened through the page, so the test gives it its target itself.
    send->SetTarget("凯", "kai01");
    send->findChild<QPushButton*>("delete")->click();
    // The button belongs to the dialog being deleted, so the pair may go only after the click has
    // returned to the event loop.
    EXPECT_TRUE(page_.Book().FindTellDialogs("kai01")) << "still there while the click runs";
    PumpUntil([&] { return !page_.Book().FindTellDialogs("kai01"); }, 2000);
    EXPECT_FALSE(page_.Book().FindTellDialogs("kai01"));
    session_.Feed("&C=31&i=kai01&n=凯&M=hi");
    ASSERT_FALSE(session_.printed.empty());
    EXPECT_NE(session_.printed.back().find("(kai01)"), std::string::npos) << "printed as a stranger's";
    EXPECT_EQ(page_.Book().UnreadCount(), 0u);
}

} // namespace

}  // namespace kestrin
