/*
 * Drives the chat bar with key presses and direct OnTick calls, so no test waits for real time.
 * Sent lines, message boxes and tray updates are recorded and then compared. Each test builds its
 * own session and bar, but ClientClosing and PendingTellFrom are globals, so the tests that set
 * them leave them at 0.
 */
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/game/tests/RecordingSession.h"
#include "kestrin/shell/ChatDlg.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ProgramFlags.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTest>

namespace kestrin {
using namespace ::platform;

namespace {

TEST(ChatDlgTest, LinesAreCutOrRefusedAtTheirLimits)
{
    // Comes first because Qt widgets need an application object.
    ShellApp();
    struct Case {
        const char* name;
        std::string typed;   // GBK, after the leading "/"
        bool refused;
        std::size_t sentBytes; // of the command after "812 "
    };
    const std::string han = "江";
    auto doubles = [&](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += han;
        return s;
    };
    // The slash counts towards the limits but is not sent. 1 + 511 bytes are cut to 499, which
    // leaves 498 after the slash; the + 2 is the inserted selection id. In the last case the first
    // two-byte character covers bytes 499 and 500, so it is dropped and 497 remain.
    const Case cases[] = {
        {"498 bytes whole", "/" + std::string(497, 'a'), false, 497 + 2},
        {"512 bytes cut to 499", "/" + std::string(511, 'a'), false, 498 + 2},
        {"513 bytes refused", "/" + std::string(512, 'a'), true, 0},
        {"a character across byte 499 is left out whole", "/" + std::string(497, 'a') + doubles(5), false, 497 + 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSession s;
        s.Login(812);
        MessageBoxRecorder boxes;
        ChatDlg bar(s, boxes);
        bar.resize(400, 26);
        // Raised well above 513 so that the bar's own limits are tested and not the edit's.
        bar.Edit()->setMaxLength(2000);
        bar.Edit()->setText(QtText::FromGbk(c.typed));
        QTest::keyClick(bar.Edit(), Qt::Key_Return);
        if (c.refused) {
            // Asserted, since boxes[0] is read next.
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, "请不要超过 512 个字符！");
            EXPECT_TRUE(s.Sent().empty());
            // Refused text stays in the edit, where it can be shortened.
            EXPECT_FALSE(bar.Edit()->text().isEmpty());
            continue;
        }
        EXPECT_TRUE(boxes.boxes.empty());
        ASSERT_EQ(s.Sent().size(), 1u);
        const std::string line = s.Sent()[0];
        // "812 " + the command with the selection id after its first word.
        EXPECT_EQ(line.size() - 4, c.sentBytes);
        EXPECT_TRUE(bar.Edit()->text().isEmpty());
    }
}

TEST(ChatDlgTest, CountdownConnectsOnTheThirtiethTickUnlessTheLinkIsBusy)
{
    ShellApp();
    RecordingSession s;
    MessageBoxRecorder boxes;
    ChatDlg bar(s, boxes);
    int connects = 0;
    bool busy = false;
    bar.connect = [&] { ++connects; };
    bar.linkBusy = [&] { return busy; };
    ClientClosing = 0;
    bar.StartReconnect();
    // Stops one tick short, to pin the connect to exactly the thirtieth.
    for (int i = 0; i < 29; ++i)
        bar.OnTick();
    EXPECT_EQ(connects, 0);
    bar.OnTick();
    EXPECT_EQ(connects, 1);
    bar.StartReconnect();
    busy = true;
    // A full countdown on a busy link adds no connect, so the count stays at 1.
    for (int i = 0; i < 30; ++i)
        bar.OnTick();
    EXPECT_EQ(connects, 1);
    busy = false;
    bar.StartReconnect();
    ClientClosing = 1;
    // One tick is enough: closing stops the countdown instead of letting it run out.
    bar.OnTick();
    EXPECT_FALSE(bar.Countdown().Running());
    ClientClosing = 0;
}

TEST(ChatDlgTest, TrayTipNamesTheSenderAndBlinks)
{
    ShellApp();
    RecordingSession s;
    MessageBoxRecorder boxes;
    ChatDlg bar(s, boxes);
    std::vector<std::pair<std::string, bool>> seen;
    bar.trayUpdate = [&](const std::string& tip, bool blink) { seen.emplace_back(tip, blink); };
    PendingTellFrom = 1234;
    bar.OnTick();
    bar.OnTick();
    PendingTellFrom = 0;
    bar.OnTick();
    // One update per tick: two for the waiting message with the blink flipped between them, and
    // one that restores the plain tip.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].first, "接受到 1234 的私聊信息");
    EXPECT_NE(seen[0].second, seen[1].second);
    EXPECT_EQ(seen[2].first, "Duskvale图形版");
    EXPECT_FALSE(seen[2].second);
}

// Nothing waiting: the tray is told once, not at every tick.
TEST(ChatDlgTest, AnUnchangedTrayIsNotUpdatedAgain)
{
    ShellApp();
    RecordingSession s;
    MessageBoxRecorder boxes;
    ChatDlg bar(s, boxes);
    int updates = 0;
    bar.trayUpdate = [&](const std::string&, bool) { ++updates; };
    PendingTellFrom = 0;
    for (int i = 0; i < 20; ++i)
        bar.OnTick();
    // The first tick reports the starting state and the other 19 change nothing.
    EXPECT_EQ(updates, 1);
    PendingTellFrom = 77;
    bar.OnTick();
    bar.OnTick();
    EXPECT_EQ(updates, 3) << "the tip changed, then the blink";
    PendingTellFrom = 0;
}

} // namespace

}  // namespace kestrin
