/*
 * Checks the coloured text view and the tabbed output dialog by appending GBK text and reading
 * back what the Qt document, tabs and scroll bar hold. The view tests cover colour codes, cutting
 * long text into pieces, trimming old lines and following the end. The dialog test covers which
 * tab a line goes to and how unread lines are counted. ShellApp() comes first in each test because
 * Qt widgets need an application object.
 */
#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/shell/OutputDlg.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/DisplayState.h"
#include "platform/text/qt/QtText.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTabBar>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>

#include <fstream>
#include <string>
#include <vector>

namespace kestrin {
using namespace ::platform;

namespace {

struct ColourRun {
    std::string text; // GBK
    QColor colour;
};

// Walks blocks and then fragments, so a run never spans two lines. Qt starts a new fragment where
// the character format changes, which makes each fragment one colour.
std::vector<ColourRun> Runs(const ColorRichEdit& v)
{
    std::vector<ColourRun> out;
    for (QTextBlock b = v.document()->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            QTextFragment f = it.fragment();
            out.push_back({QtText::ToGbk(f.text()), f.charFormat().foreground().color()});
        }
    return out;
}

TEST(ColorRichEditTest, CodesSwitchColours)
{
    ShellApp();
    const QColor hiy(160, 160, 0), com(0, 160, 0);
    struct Case {
        const char* name;
        const char* text;
        std::vector<ColourRun> want;
    };
    // Text without a valid code keeps the colour of com. In the stray byte case 0x81 could begin a
    // GBK pair, but '$' is no valid second byte, so the code after it must still be recognised.
    const Case cases[] = {
        {"HIY word then COM", "$HIY江湖$COM其余", {{"江湖", hiy}, {"其余", com}}},
        {"unknown code printed literally", "$XYZ字", {{"$XYZ字", com}}},
        {"two letters at the end", "a$HI", {{"a", com}, {"$HI", com}}},
        {"two dollars then HIY", "$$HIYx", {{"$", com}, {"x", hiy}}},
        // A lead byte before '$' is a byte of its own.
        {"stray lead byte then HIY", "\x81$HIYx", {{"?", com}, {"x", hiy}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorRichEdit v;
        v.AppendText(c.text, false);
        std::vector<ColourRun> got = Runs(v);
        // Neighbouring pieces of one colour may merge into one fragment.
        std::string joinedGot, joinedWant;
        for (auto& r : got)
            joinedGot += r.text + "|" + std::to_string(r.colour.rgb()) + ";";
        // Only the expected side is merged here. For "a$HI" the two wanted pieces share a colour
        // and become one run "a$HI", which is the single fragment the view should give.
        std::vector<ColourRun> merged;
        for (auto& r : c.want) {
            if (!merged.empty() && merged.back().colour == r.colour)
                merged.back().text += r.text;
            else
                merged.push_back(r);
        }
        for (auto& r : merged)
            joinedWant += r.text + "|" + std::to_string(r.colour.rgb()) + ";";
        EXPECT_EQ(joinedGot, joinedWant);
    }
}

TEST(ColorRichEditTest, AFileWithOneEntryMakesOtherCodesLiteral)
{
    ShellApp();
    ScratchFolder dir("colors");
    // With a file loaded, only its own entries are codes. $HIR is not listed, so it stays in the
    // text as part of the first run.
    std::ofstream(dir.Join("color.txt")) << "HIY 255 255 0\n";
    ColorRichEdit v;
    v.LoadColors(dir.Join("color.txt"));
    v.AppendText("$HIR红$HIY黄", false);
    auto runs = Runs(v);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "$HIR红");
    EXPECT_EQ(runs[1].colour, QColor(255, 255, 0));
    EXPECT_EQ(v.palette().color(QPalette::Base), QColor(0, 0, 0));
}

TEST(ColorRichEditTest, LongLinesGoInPiecesThatNeverSplitACharacter)
{
    ShellApp();
    ColorRichEdit v;
    v.AppendText(std::string(1200, 'a'), false);
    // 1200 bytes go in as 500, 500 and 200, and the pieces must still form one line.
    EXPECT_EQ(v.LastPieces(), 3);
    EXPECT_EQ(v.LineCount(), 1);
    // 499 single bytes, then double-byte characters across the 500 mark.
    std::string mixed = std::string(499, 'b');
    // The first pair takes bytes 500 and 501, so a plain cut at 500 would part it. A parted pair
    // would show up as U+FFFD or lower the count of 300.
    for (int i = 0; i < 300; ++i)
        mixed += "江";
    ColorRichEdit w;
    w.AppendText(mixed, false);
    const QString shown = w.toPlainText();
    EXPECT_EQ(shown.count(QChar(0xFFFD)), 0);
    EXPECT_EQ(shown.count(QtText::FromGbk("江")), 300);
}

TEST(ColorRichEditTest, TrimmingKeepsTheNewestLines)
{
    ShellApp();
    struct Case {
        const char* name;
        int lines;
        int lineBytes;
        int lastBytes; // of the last line before "newest"
        int wantAfter;
    };
    // In the second case 99 lines of 200 and one of 5000 make 24800 characters, so the limit of
    // 24000 is crossed only by the last long line. The wanted counts include "newest": 280 + 1 and
    // 80 + 1.
    const Case cases[] = {
        {"401 short lines: the last 280 stay", 401, 10, 10, 281},
        {"100 lines over 24000 characters: the last 80", 100, 200, 5000, 81},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ColorRichEdit v;
        for (int i = 0; i < c.lines; ++i) {
            std::string line = std::to_string(i) + ":";
            // The number prefix counts towards the length: "400:" takes 4 bytes and gets 6 more to
            // reach 10.
            line += std::string((i + 1 == c.lines ? c.lastBytes : c.lineBytes) - line.size(), 'x');
            v.AppendText(line, false);
        }
        v.AppendText("newest", false);
        EXPECT_EQ(v.LineCount(), c.wantAfter);
        EXPECT_EQ(v.document()->lastBlock().text(), "newest");
        // The line before "newest" must be the last numbered one, which shows that trimming took
        // lines from the top.
        EXPECT_TRUE(v.document()->lastBlock().previous().text().startsWith(QString::number(c.lines - 1) + ":"));
    }
    // One line too long for the view keeps its newest characters, not nothing.
    ColorRichEdit v;
    v.AppendText(std::string(30000, 'y') + "END", false);
    v.AppendText("next", false);
    EXPECT_GE(v.LineCount(), 2);
    EXPECT_TRUE(v.document()->firstBlock().text().endsWith("END"));
    EXPECT_EQ(v.document()->lastBlock().text(), "next");
}

TEST(OutputDlgTest, FightTabCountsUnreadLines)
{
    ShellApp();
    // This global flag gives fight lines their own tab. It is read on each append, as the same
    // dialog sends them to the general tab once it is off.
    theDisplayState.messageClassification = true;
    OutputDlg out("/nonexistent/color.txt");
    out.resize(400, 150);
    out.Layout();
    for (int i = 0; i < 150; ++i)
        out.AppendFight("hit");
    // The shown count stops at 99, while all 150 lines are kept.
    EXPECT_EQ(QtText::ToGbk(out.Tabs()->tabText(1)), "战斗(99)");
    EXPECT_EQ(out.Fight()->LineCount(), 150);
    EXPECT_EQ(out.General()->LineCount(), 0);
    // Opening a tab clears its count, and the general tab, now in the background, starts counting
    // instead.
    out.Tabs()->setCurrentIndex(1);
    EXPECT_EQ(QtText::ToGbk(out.Tabs()->tabText(1)), "战斗");
    out.AppendGeneral("talk");
    EXPECT_EQ(QtText::ToGbk(out.Tabs()->tabText(0)), "综合(1)");
    out.ClearAll();
    EXPECT_EQ(QtText::ToGbk(out.Tabs()->tabText(0)), "综合");
    theDisplayState.messageClassification = false;
    out.AppendFight("into general");
    EXPECT_EQ(out.General()->LineCount(), 1);
}

} // namespace

namespace {

TEST(ColorRichEditTest, FollowsTheEndUntilTheReaderMovesAway)
{
    ShellApp();
    ColorRichEdit v;
    v.resize(300, 120);
    v.show();
    QScrollBar* bar = v.verticalScrollBar();
    for (int i = 0; i < 60; ++i)
        v.AppendText("line " + std::to_string(i), false);
    QCoreApplication::processEvents();
    // Without a scroll range, value and maximum would both be 0 and the checks below would prove
    // nothing.
    ASSERT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());

    // Scrolled up with the scroll bar: new lines leave the view where it is.
    bar->triggerAction(QAbstractSlider::SliderPageStepSub);
    QCoreApplication::processEvents();
    // triggerAction emits actionTriggered as a user's step does, which a plain setValue would not.
    const int kept = bar->value();
    ASSERT_LT(kept, bar->maximum());
    for (int i = 0; i < 5; ++i)
        v.AppendText("more", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), kept);
    // A forced line (a fight line) and the end again.
    v.AppendText("forced", true);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());

    // The caret put into the middle of the text holds the view as well.
    QTextCursor middle(v.document()->findBlockByNumber(10));
    v.setTextCursor(middle);
    // Setting the caret can scroll the view to it, so the bar is moved to the top afterwards.
    v.verticalScrollBar()->setValue(0);
    v.AppendText("after the click", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    // Going to the end explicitly turns following on again, even after the caret was placed
    // mid-text.
    v.ScrollToBottom();
    v.AppendText("following again", false);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), bar->maximum());
}

} // namespace

}  // namespace kestrin
