/*
 * Drives the pop-up panel with synthetic mouse events and checks paging, drawing, click handling,
 * command length and size. One object plays the session, the menu host and the page host, so a
 * clicked row's command comes back to the local commands and leaves its number in the channel
 * index. The panel reads its time from a plain number in the fixture, which lets the tests step
 * past the click guard without waiting. Painting is judged from grabbed images.
 */
#include "kestrin/menus/LocalCommands.h"
#include "kestrin/menus/MenuHost.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/menus/qt/PopupMenuDlg.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/DebugTrace.h"
#include "platform/ui/qt/tests/ShotPath.h"
#include "platform/ui/qt/tests/TestApp.h"

#include <gtest/gtest.h>

#include <QTest>


namespace kestrin {
using namespace ::platform;

namespace {

// A session with a player but no link, and the panel's host: "tunechannel_ N"
// is handled by the local commands and leaves N as the channel index, which
// tells what a click did.
class PanelSession : public GameSession, public MenuHost, public PageHost {
public:
    // The object passes itself twice, as the session and as the menu host. Both bases are complete
    // by the time the member local_ is built, so the references are good to keep.
    PanelSession() : local_(*this, *this)
    {
        Startup();
        Character* p = static_cast<Character*>(GetOrCreateObject(812, false, &CurrentRoom()));
        SetPlayer(p);
    }
    // Takes the player away again, for the check that clicks then do nothing.
    void Forget() { SetPlayer(nullptr); }

    int HandleLocalCommand(const char* text) override { return local_.Handle(text); }
    void ShowMenu(int32_t) override {}
    void PrintText(const char*) override {}
    void SendLine(const std::string& line) override { SendCommandLine(line.c_str()); }
    PromptResult RunAmountPrompt(int32_t*) override { return kCancelled; }
    bool RunTextPrompt(std::string*) override { return false; }
    void SetChannelCaption(const std::string&) override {}
    void RefreshFriendPage() override {}
    void RefreshUserListIfShown() override {}
    void SetSelectedIdQuietly(int32_t) override {}
    void SetShopRequest(int32_t) override {}
    void Trace(const std::string& text) override { DebugTrace("%s", text.c_str()); }

    GameSession& Session() override { return *this; }
    void OpenObjectMenu() override {}
    void MenuBack() override {}
    void BuildSkillTip(const char*) override {}
    void BuildSpellTip(const char*) override {}
    void ShowPopup(bool, bool) override {}

private:
    LocalCommands local_;
};

// Calls TestApp() from a constructor, so that it can run as a member ahead of the widgets: a
// QWidget needs a live QApplication.
struct AppFirst {
    AppFirst() { TestApp(); }
};

// The order of the members matters. AppFirst comes before the widgets, and panel after session and
// parent, so it is destroyed before both. Were parent to go first, it would try to delete its
// child panel, which is a member and not on the heap.
struct Panel {
    Panel() : parent(), panel(session, &parent)
    {
        parent.resize(635, 520);
        // Replacing the clock makes time stand still at 5000 until a test moves now.
        panel.clock = [this] { return now; };
        panel.setGeometry(10, 10, 244, 164);
        panel.ApplyStyle();
        parent.show();
        panel.show();
        panel.MarkShown();
    }
    // The numbers in the commands start at 1 while the labels start at 0: clicking "row 0" leaves
    // channel index 1. An index of 0 therefore means that no row acted.
    void Fill(int n)
    {
        panel.Clear();
        for (int i = 0; i < n; ++i)
            panel.AddItem("row " + std::to_string(i), "tunechannel_ " + std::to_string(i + 1), 0);
    }
    AppFirst app;
    PanelSession session;
    QWidget parent;
    PopupMenuDlg panel;
    int64_t now = 5000;
};

TEST(PopupMenuDlgTest, PagingStartsAtTheEighthItemAndWrapsAround)
{
    Panel p;
    p.Fill(7);
    EXPECT_FALSE(p.panel.Paging());
    p.panel.AddItem("eighth", "", 0);
    EXPECT_TRUE(p.panel.Paging());
    p.Fill(15);
    std::vector<int> firsts;
    // The first item is noted before the click, so the four entries show three page turns. The
    // fourth click turns from 0 to 7, and NextPage below moves on to 14.
    for (int i = 0; i < 4; ++i) {
        firsts.push_back(p.panel.FirstItem());
        QTest::mouseClick(&p.panel, Qt::LeftButton, {}, p.panel.PageRow().center());
        // A step of 300 is long enough for the next click not to be swallowed by the guard.
        p.now += 300;
    }
    EXPECT_EQ(firsts, (std::vector<int>{0, 7, 14, 0}));
    // The third page holds one row; below it nothing is hit.
    p.panel.NextPage();
    ASSERT_EQ(p.panel.FirstItem(), 14);
    EXPECT_EQ(p.panel.HitTestRow(50, p.panel.RowCenter(1).y()), 1);
    EXPECT_EQ(p.panel.HitTestRow(50, p.panel.RowCenter(2).y()), 0);
    p.panel.grab().save(QString::fromStdString(ShotPath(SHOT_DIR, "kestrin-popup-paging.png")));
}

// The page row belongs to the panel's items: a text shown over a long menu keeps it.
TEST(PopupMenuDlgTest, ThePageRowIsDrawnInBothModes)
{
    Panel p;
    struct Case {
        const char* name;
        int items;
        bool text;
        bool pageRow;
    };
    // The four cases sit on both sides of the limit in both modes: the page row depends on having
    // 8 items rather than 7, and not on whether a text is shown.
    const Case cases[] = {
        {"menu of 7", 7, false, false}, {"menu of 8", 8, false, true},
        {"text over 8", 8, true, true}, {"text over 7", 7, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.Fill(c.items);
        if (c.text)
            p.panel.SetText("title", "body");
        else
            p.panel.SetTitle("title");
        const QImage shot = p.panel.grab().toImage();
        int red = 0; // the "翻页" text's dark red, smoothed into the grey
        const QRect row = p.panel.PageRow();
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right(); ++x) {
                const QColor c = shot.pixelColor(x, y);
                // A pixel counts if its red is more than 40 above both green and blue: (120, 60,
                // 60) counts, (120, 100, 100) does not. Grey smoothing has nearly equal channels
                // and adds nothing.
                red += c.red() - c.green() > 40 && c.red() - c.blue() > 40;
            }
        EXPECT_EQ(red > 0, c.pageRow) << red;
        if (c.text && c.pageRow)
            shot.save(QString::fromStdString(ShotPath(SHOT_DIR, "kestrin-popup-text-paging.png")));
    }
}

TEST(PopupMenuDlgTest, OneClickActsOnceAndOnlyWithAPlayer)
{
    Panel p;
    p.Fill(3);
    const QPoint row2 = p.panel.RowCenter(2);
    QTest::mousePress(&p.panel, Qt::LeftButton, {}, row2);
    // The press already acts. The index is then set to 0, so that a second run of the command by
    // the release would show.
    EXPECT_EQ(p.session.ChannelIndex(), 2);
    p.session.SetChannelIndex(0);
    QTest::mouseRelease(&p.panel, Qt::LeftButton, {}, row2);
    EXPECT_EQ(p.session.ChannelIndex(), 0);  // the release of the same click does nothing more
    // A press within the guard after a lost release is swallowed too; a later one acts.
    QTest::mousePress(&p.panel, Qt::LeftButton, {}, row2);
    // The press before this one acted and set the index to 2. At 5100 the press on row 3 comes too
    // early and the 2 stays; at 5400 the same press gives 3.
    p.now += 100;
    QTest::mousePress(&p.panel, Qt::LeftButton, {}, p.panel.RowCenter(3));
    EXPECT_EQ(p.session.ChannelIndex(), 2);
    p.now += 300;
    QTest::mousePress(&p.panel, Qt::LeftButton, {}, p.panel.RowCenter(3));
    EXPECT_EQ(p.session.ChannelIndex(), 3);
    QTest::mouseRelease(&p.panel, Qt::LeftButton, {}, row2);

    p.session.SetChannelIndex(0);
    p.session.Forget();
    // Time moves on first, so that the missing player is what stops this click and not the guard.
    p.now += 300;
    QTest::mouseClick(&p.panel, Qt::LeftButton, {}, row2);
    EXPECT_EQ(p.session.ChannelIndex(), 0);
}

TEST(PopupMenuDlgTest, ACommandTooLongForTheRowIsRefusedNotCut)
{
    Panel p;
    std::vector<std::string> traces;
    // The sink writes into a local vector, so it has to be taken out before the test returns.
    SetDebugTraceSink([&](const std::string& t) { traces.push_back(t); });
    p.panel.Clear();
    std::string fits = "tunechannel_ 4";
    // Spaces fill the command to exactly kCommandMax, the longest that is still accepted, and do
    // not change the number that is read from it.
    fits.append(PopupMenuDlg::kCommandMax - fits.size(), ' ');
    // The text has 14 characters and the padding 86. A command cut to fit would still set channel
    // 1, so an index of 0 proves that it was dropped whole.
    p.panel.AddItem("long", "tunechannel_ 1" + std::string(86, ' '), 0);  // 100 bytes
    p.panel.AddItem("fits", fits, 0);
    QTest::mouseClick(&p.panel, Qt::LeftButton, {}, p.panel.RowCenter(1));
    EXPECT_EQ(p.session.ChannelIndex(), 0);
    EXPECT_EQ(traces.size(), 1u);
    p.now += 300;
    QTest::mouseClick(&p.panel, Qt::LeftButton, {}, p.panel.RowCenter(2));
    EXPECT_EQ(p.session.ChannelIndex(), 4);
    SetDebugTraceSink(nullptr);
}

TEST(PopupMenuDlgTest, SizeInTheScaledModes)
{
    Panel p;
    // theDisplayState is shared by the whole process, so the old state is put back at the end for
    // the tests that follow.
    DisplayState saved = theDisplayState;
    theDisplayState.displayMode = 2;
    theDisplayState.viewWidth = 664;
    p.panel.Clear();
    p.panel.SetTitle("t");
    p.panel.AddItem(std::string(200, 'W'), "x", 0);  // far wider than the panel may grow
    int w = 0, h = 0;
    p.panel.CalcSize(&w, &h);
    EXPECT_EQ(w, 365);
    // The sum is 12 + 112 + 32 = 156, which is below 164, so the expected height is the minimum,
    // 164.
    EXPECT_EQ(h, 12 + 7 * 16 + 32 < 164 ? 164 : 12 + 7 * 16 + 32);
    p.panel.Clear();
    // Text mode is measured under the same display state, and a short body gives 300 by 180.
    p.panel.SetText("t", "body");
    p.panel.CalcSize(&w, &h);
    EXPECT_EQ(w, 300);
    EXPECT_EQ(h, 180);
    theDisplayState = saved;
}

}  // namespace

}  // namespace kestrin
