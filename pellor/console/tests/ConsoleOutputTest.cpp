/*
 * Prints GBK text through a real dialog and checks each place it can reach: the shown characters
 * and their colours, the Links map, the lines handed to the recording matcher, and the session
 * log. Colour codes are a '$' with three capitals and links are written {label|command}; the raw
 * and inert arguments of Print switch parts of that handling off. Links are keyed by the position
 * of the label's first character, counted over everything shown since the last clear, so dropped
 * characters have to be added to a document position. The fixture writes its colour table before
 * opening the dialog and then stops the timers, so only the tests print.
 */
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "platform/ui/qt/tests/ShownTip.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextCursor>
#include <QToolTip>

#include <gtest/gtest.h>

#include <algorithm>

#include <ctime>
#include <thread>

namespace pellor {
using namespace ::platform;

namespace {

// Colours are packed with red in the lowest byte: the table's 255 255 0 becomes 0x00FFFF, and 0 0
// 255 becomes 0xFF0000.
constexpr uint32_t kYellow = 0x00FFFF;
constexpr uint32_t kRed = 0x0000FF;
constexpr uint32_t kBlue = 0xFF0000;

class ConsoleOutput_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must be written before Open() for the dialog to start with this table. COM is the
        // default text colour and GND the background; NOP packs to exactly 1, and 257 in ODD
        // checks the wrap to one byte.
        TempFolder::Write(fx.folder.File("color.txt"), "HIY 255 255 0\nCOM 0 0 255\nGND 255 255 255\nHIR 255 0 0\n"
                                                       "NOP 1 0 0\nODD 257 0 0\n");
        fx.Open();
        // The start-up chain would connect; these tests only print.
        fx.dialog->Timers().KillAll();
    }
    ConsoleDlg& Dlg() { return *fx.dialog; }
    // Builds the path of today's log from the local date, in the form log/hero-YYYYMMDD.txt, so
    // call it on the day the log was written.
    std::string LogFile() const
    {
        char d[16];
        std::time_t now = std::time(nullptr);
        std::strftime(d, sizeof d, "%Y%m%d", std::localtime(&now));
        return fx.folder.File(std::string("log/hero-") + d + ".txt");
    }
    ConsoleFixture fx;
};

TEST_F(ConsoleOutput_, ColourCodesBecomeRunsAndTheDefaultComesBack)
{
    Dlg().Print("$HIYhello$COMworld\n");
    EXPECT_EQ(fx.OutputText(), "helloworld\n");
    // "hello" fills positions 0 to 4, so both ends of the yellow run are checked and 5 is the
    // first blue character.
    EXPECT_EQ(fx.ColorAt(0), kYellow);
    EXPECT_EQ(fx.ColorAt(4), kYellow);
    EXPECT_EQ(fx.ColorAt(5), kBlue);
    // The table value is taken modulo 256.
    EXPECT_EQ(Dlg().Colors.at("ODD"), 0x000001u);
}

// One printed text, what the console should show for it, and the colour its last visible character
// should have.
struct CodeCase {
    const char* text;
    const char* shown;
    uint32_t colorOfLast;
};
// Lets a failing case be reported by its text instead of as the bytes of the struct.
void PrintTo(const CodeCase& c, std::ostream* os) { *os << c.text; }

class ColourCodeCases : public ConsoleOutput_, public ::testing::WithParamInterface<CodeCase> {};

TEST_P(ColourCodeCases, ShowsTheTextWithTheCodesTakenOut)
{
    Dlg().Print(GetParam().text);
    const std::string shown = fx.OutputText();
    EXPECT_EQ(shown, GetParam().shown);
    // Positions count the characters of the document, not GBK bytes, so the length is taken after
    // conversion; a two-byte character counts once.
    EXPECT_EQ(fx.ColorAt(static_cast<int>(QtText::FromGbk(shown).size()) - 1), GetParam().colorOfLast);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ColourCodeCases,
    ::testing::Values(
        // Three capitals not in the table: the code goes, the text is black.
        CodeCase{"$HIRa$XYZb", "ab", 0x000000},
        // Lower case, digits and a short tail are text.
        CodeCase{"$hiyab", "$hiyab", kBlue}, CodeCase{"$12Xab", "$12Xab", kBlue}, CodeCase{"ab$HI", "ab$HI", kBlue},
        // A colour value of exactly 1 marks a name that is no code.
        CodeCase{"$HIRa$NOPb", "a$NOPb", kRed},
        // A code right at the end leaves nothing to colour.
        CodeCase{"x$HIY", "x", kBlue}));

TEST_F(ConsoleOutput_, OnlyAHundredCodesAreTaken)
{
    // The first 100 codes are taken out and leave 100 times "x". The 101st stays as ordinary text,
    // so the result ends in a literal "$HIRx".
    std::string text;
    for (int i = 0; i < 101; ++i)
        text += "$HIRx";
    Dlg().Print(text);
    std::string expected(100, 'x');
    expected += "$HIRx";
    EXPECT_EQ(fx.OutputText(), expected);
}

TEST_F(ConsoleOutput_, ALinkShowsItsLabelCarriesItsCommandAndRunsOnAClick)
{
    Dlg().Print("go {看看|look} now\n");
    EXPECT_EQ(fx.OutputText(), "go 看看 now\n");
    // The key is where the label begins in the shown text; the braces, the bar and the command
    // take up no positions.
    const int position = fx.PositionOf("看看");
    ASSERT_EQ(Dlg().Links.count(position), 1u);
    EXPECT_EQ(Dlg().Links.at(position), "look");
    const QTextCharFormat format = fx.FormatAt(position);
    EXPECT_TRUE(format.isAnchor());
    EXPECT_EQ(format.toolTip(), "look");
    EXPECT_FALSE(fx.FormatAt(fx.PositionOf(" now")).isAnchor());

    // A real left press on the label.
    Dlg().resize(801, 601);
    Dlg().show();
    ConsoleOutput& output = Dlg().OutputControl();
    QTextCursor cursor(output.document());
    // One character into the label, so LinkAt has to lead back from the spot that was hit to the
    // start of the link.
    cursor.setPosition(position + 1);
    const QPoint at = output.cursorRect(cursor).center();
    EXPECT_EQ(output.LinkAt(at), position);
    // The event goes to the viewport in the viewport's coordinates, because a scroll area receives
    // its mouse input there and cursorRect() measures there too.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), output.viewport()->mapToGlobal(QPointF(at)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(output.viewport(), &press);
    // With no channel chosen, the interpreter answers a plain word itself.
    EXPECT_NE(fx.OutputText().find("未知的命令look。"), std::string::npos);

    // Resting the pointer on it shows the command.
    QHelpEvent rest(QEvent::ToolTip, at, output.viewport()->mapToGlobal(at));
    QApplication::sendEvent(output.viewport(), &rest);
    EXPECT_EQ(ShownTip(), "look");
    // A tip left open could be taken for the next one asked about.
    QToolTip::hideText();
}

// A link's command is the server's text: its tooltip shows the characters,
// never markup, an image or a local file.
TEST_F(ConsoleOutput_, ALinkTooltipShowsTheCommandAsItsCharacters)
{
    Dlg().resize(801, 601);
    Dlg().show();
    ConsoleOutput& output = Dlg().OutputControl();
    // Each of these would look different if read as rich text: "a &amp; b", for one, would show as
    // "a & b".
    const char* const commands[] = {"<b>x</b>", "<img src=\"file:///etc/hostname\">", "a &amp; b", "<p>tell</p>"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        Dlg().Print(std::string("{看看|") + command + "}\n");
        QTextCursor cursor(output.document());
        cursor.setPosition(fx.PositionOf("看看") + 1);
        const QPoint at = output.cursorRect(cursor).center();
        QHelpEvent rest(QEvent::ToolTip, at, output.viewport()->mapToGlobal(at));
        QApplication::sendEvent(output.viewport(), &rest);
        EXPECT_EQ(ShownTip(), QString::fromUtf8(command));
        QToolTip::hideText();
        // Every round uses the same label, so the old link has to go before PositionOf can find
        // the new one.
        Dlg().OnMenuClearScreen();
    }
}

TEST_F(ConsoleOutput_, TheConsoleFollowsTheNewestLine)
{
    Dlg().resize(801, 601);
    Dlg().show();
    for (int i = 0; i < 200; ++i)
        Dlg().Print("line " + std::to_string(i) + "\n");
    QScrollBar* bar = Dlg().Output->verticalScrollBar();
    // Shows that there is something to scroll; otherwise the next check would pass with 0 equal to
    // 0.
    EXPECT_GT(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), bar->maximum());
}

TEST_F(ConsoleOutput_, ALinkCommandRunsItsPartsUntilOneStops)
{
    // "_setchannel" stops a list: the third part never runs.
    Dlg().Print("{x|!Text one:_setchannel:!Text three}\n");
    // The label "x" stands at the very start, so its link has key 0.
    Dlg().OnLinkClick(0);
    const std::string shown = fx.OutputText();
    EXPECT_NE(shown.find("one\n"), std::string::npos);
    EXPECT_EQ(shown.find("three"), std::string::npos);
    // The number of lines after the first click is the baseline: a click on a position without a
    // link must not add one.
    const std::size_t lines = std::count(shown.begin(), shown.end(), '\n');
    Dlg().OnLinkClick(1); // no link starts there
    const std::string after = fx.OutputText();
    EXPECT_EQ(std::size_t(std::count(after.begin(), after.end(), '\n')), lines);
}

// A text with link marks, what is shown for it, and the command stored for the first link.
struct LinkCase {
    const char* text;
    const char* shown;
    const char* command; // of the first link, "" = no link
};
void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.text; }

class LinkMarkCases : public ConsoleOutput_, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkMarkCases, AreShownAndStoredAsWritten)
{
    Dlg().Print(GetParam().text);
    EXPECT_EQ(fx.OutputText(), GetParam().shown);
    // An empty command stands for "no link", so the map must then be empty; otherwise it must hold
    // exactly one entry.
    const std::string command = GetParam().command;
    if (command.empty()) {
        EXPECT_TRUE(Dlg().Links.empty());
    } else {
        ASSERT_EQ(Dlg().Links.size(), 1u);
        EXPECT_EQ(Dlg().Links.begin()->second, command);
    }
}

// Braces without a bar vanish and make no link, while an unclosed or stray brace stays as text.
// Only the first bar divides, so {l|x|y} shows "l" and stores "x|y".
INSTANTIATE_TEST_SUITE_P(
    Marks, LinkMarkCases,
    ::testing::Values(LinkCase{"{plain}", "plain", ""}, LinkCase{"a{open", "a{open", ""},
                      LinkCase{"a}b{c|d}", "a}bc", "d"}, LinkCase{"{l|x|y}", "l", "x|y"},
                      LinkCase{"$HIY{l|c}$COM", "l", "c"}));

TEST_F(ConsoleOutput_, MarksInsideDoubleByteCharactersAreNotMarks)
{
    // 0x81 0x7B and 0x81 0x7C are characters whose second byte reads as '{' and '|'.
    const std::string openBrace = "\x81\x7B";
    const std::string bar = "\x81\x7C";
    // Read byte by byte, this would open a mark at the second byte of the character and close it
    // at the '}'.
    Dlg().Print("a" + openBrace + "b}c");
    EXPECT_TRUE(Dlg().Links.empty());
    // Here the real opening brace comes first. Splitting at the character's second byte would
    // store "x|cmd", not "cmd".
    Dlg().Print("{" + bar + "x|cmd}");
    ASSERT_EQ(Dlg().Links.size(), 1u);
    EXPECT_EQ(Dlg().Links.begin()->second, "cmd");
    // A '$' code check must not start inside a character either.
    Dlg().Print("\x81\x7B$HIYz");
    EXPECT_EQ(fx.ColorAt(fx.PositionOf("z")), kYellow);
}

TEST_F(ConsoleOutput_, InertTextShowsLinkMarksButPlantsNoLink)
{
    // The third argument makes the text inert: the colour code still works and the line still
    // reaches the matcher, but the marks stay visible and cannot be clicked.
    Dlg().Print("$HIR{点我|!danger}说\n", false, true);
    EXPECT_EQ(fx.OutputText(), "{点我|!danger}说\n");
    EXPECT_TRUE(Dlg().Links.empty());
    EXPECT_EQ(fx.ColorAt(0), kRed);
    EXPECT_EQ(fx.automation->matched, std::vector<std::string>{"{点我|!danger}说"});
}

TEST_F(ConsoleOutput_, RawTextSkipsCodesLinksFiltersAndMatching)
{
    // The prefix fits the printed text exactly, so the line showing up at all proves that raw text
    // passes the filters by.
    fx.automation->filterPrefixes = {"$HIY"};
    Dlg().Print("$HIY{a|b}\n", true);
    EXPECT_EQ(fx.OutputText(), "$HIY{a|b}\n");
    EXPECT_TRUE(Dlg().Links.empty());
    EXPECT_TRUE(fx.automation->matched.empty());
}

// A printed text and the lines the matcher should have received, in order and without their line
// feeds.
struct MatchCase {
    const char* text;
    std::vector<std::string> lines;
};
void PrintTo(const MatchCase& c, std::ostream* os) { *os << c.text; }

class MatchCases : public ConsoleOutput_, public ::testing::WithParamInterface<MatchCase> {};

TEST_P(MatchCases, CompleteLinesLongerThanTwoBytesReachTheMatcher)
{
    Dlg().Print(GetParam().text);
    EXPECT_EQ(fx.automation->matched, GetParam().lines);
}

// The results fit a length test on the text still left rather than on the single line. In
// "abc\nd\n" only two bytes remain after the first line, so "d" is not matched; in "\n\nabc\n" the
// empty lines are, because more than two bytes remain each time.
INSTANTIATE_TEST_SUITE_P(Lines, MatchCases,
                         ::testing::Values(MatchCase{"a\n", {}}, MatchCase{"abc\nd\n", {"abc"}},
                                           MatchCase{"abc\ndef\nxy", {"abc", "def"}}, MatchCase{"abc", {}},
                                           MatchCase{"$HIYabc\n", {"abc"}}, MatchCase{"\n\nabc\n", {"", "", "abc"}}));

TEST_F(ConsoleOutput_, AFilteredTextIsNeitherShownLoggedNorMatched)
{
    // Recording starts first, so the log can show whether the filtered line was written.
    Dlg().OnMenuRecord();
    ASSERT_NE(Dlg().SessionLog, nullptr);
    fx.automation->filterPrefixes = {"spam"};
    // With the debug echo on, a filtered line is reported behind 过滤： in the console and in the
    // log.
    fx.automation->DebugEcho = true;
    Dlg().Print("spam line\n");
    Dlg().Print("kept\n");
    EXPECT_EQ(fx.OutputText(), "过滤：spam line\nkept\n");
    EXPECT_EQ(fx.automation->matched, std::vector<std::string>{"kept"});
    Dlg().OnMenuRecord();
    const std::string log = TempFolder::Read(LogFile());
    // The first "spam line" in the log must stand right behind the prefix, so no bare copy comes
    // before it. If the echo were absent, the two sides would differ as well.
    EXPECT_EQ(log.find("spam line\n"), log.find("过滤：spam line\n") + std::string("过滤：").size());
    EXPECT_NE(log.find("kept\n"), std::string::npos);
}

TEST_F(ConsoleOutput_, AutoClearEmptiesTheConsoleAndItsLinks)
{
    fx.automation->AutoClear = true;
    // With a limit of 3, lines one to three stay. The fourth print empties the console first and
    // then shows its own line, which leaves "4" alone.
    fx.automation->clsTime = 3;
    Dlg().Print("{a|x}\n");
    Dlg().Print("2\n3\n");
    EXPECT_EQ(Dlg().Links.size(), 1u);
    Dlg().Print("4\n");
    EXPECT_EQ(fx.OutputText(), "4\n");
    EXPECT_TRUE(Dlg().Links.empty());
}

// A long session: the console keeps about its limit of the newest lines and
// their links, the session log keeps every line.
TEST_F(ConsoleOutput_, ALongSessionKeepsTheNewestLinesAndTheLogKeepsAll)
{
    constexpr int kLimit = 20;
    // A small limit makes the trimming happen many times within 200 lines.
    Dlg().SetOutputLineLimit(kLimit);
    Dlg().OnMenuRecord();
    for (int i = 0; i < 200; ++i)
        Dlg().Print("行" + std::to_string(i) + " {看" + std::to_string(i) + "|look " + std::to_string(i) + "}\n");
    // The bounds leave room for trimming in batches: with a limit of 20, at most 20 + 2 + 1 = 23
    // lines and at least 19.
    EXPECT_LE(Dlg().Output->LineCount(), kLimit + kLimit / 10 + 1);
    EXPECT_GE(Dlg().Output->LineCount(), kLimit - 1);
    EXPECT_EQ(fx.PositionOf("行0 "), -1);
    EXPECT_NE(fx.PositionOf("行199 "), -1);
    EXPECT_LE(Dlg().Links.size(), std::size_t(kLimit + kLimit / 10 + 1));
    for (const auto& [position, command] : Dlg().Links)
        EXPECT_NE(command, "look 0");
    // The kept links still lead to their own commands, the one under the
    // pointer too.
    ConsoleOutput& output = Dlg().OutputControl();
    // Without dropped characters the keys below would equal plain positions, and the offset would
    // go untested.
    EXPECT_GT(output.DroppedChars(), 0);
    // At least 19 lines are kept, so 190 lies well within the kept range and 199 is the newest.
    for (int i : {199, 190}) {
        SCOPED_TRACE(i);
        const int at = fx.PositionOf("看" + std::to_string(i));
        ASSERT_GE(at, 0);
        EXPECT_TRUE(fx.FormatAt(at).isAnchor());
        // Keys stay fixed while the document shrinks at its start: with 500 characters dropped, a
        // label now at position 30 has the key 530.
        const int64_t key = output.DroppedChars() + at;
        ASSERT_EQ(Dlg().Links.count(key), 1u);
        EXPECT_EQ(Dlg().Links.at(key), "look " + std::to_string(i));
    }
    Dlg().resize(801, 601);
    Dlg().show();
    QTextCursor cursor(output.document());
    cursor.setPosition(fx.PositionOf("看199") + 1);
    // LinkAt gives the key into Links, with the dropped characters included, not the document
    // position.
    const int64_t under = output.LinkAt(output.cursorRect(cursor).center());
    ASSERT_EQ(Dlg().Links.count(under), 1u);
    EXPECT_EQ(Dlg().Links.at(under), "look 199");
    // Recording is switched off before the file is read. The log must still hold the first lines,
    // which the console dropped long ago.
    Dlg().OnMenuRecord();
    const std::string log = TempFolder::Read(LogFile());
    for (int i : {0, 1, 100, 199})
        EXPECT_TRUE(Contains(log, "行" + std::to_string(i) + " {看" + std::to_string(i) + "|look ")) << i;
}

// The same link printed again and again adds no formats to the console, so
// its memory follows the lines it keeps, not the lines it was ever shown.
TEST_F(ConsoleOutput_, RepeatedLinksShareTheirFormat)
{
    Dlg().Print("$HIY{扬州|go yangzhou}\n");
    // The baseline already includes the formats of one yellow link.
    const auto formats = Dlg().Output->document()->allFormats().size();
    for (int i = 0; i < 200; ++i)
        Dlg().Print("$HIY张三：去{扬州|go yangzhou}看看 $COM{扬州|go yangzhou}{扬州|go yangzhou}\n");
    // The loop prints 600 links, three to a line, yet only a handful of new formats is allowed; a
    // format for each link would far exceed this.
    EXPECT_LE(Dlg().Output->document()->allFormats().size(), formats + 4);
    // Two links side by side are still two links.
    const int first = fx.PositionOf("扬州扬州");
    ASSERT_GE(first, 0);
    // The label has two characters, so its neighbour starts two further on. Plain positions serve
    // as keys here, which holds only as long as no line has been dropped.
    EXPECT_EQ(Dlg().Links.count(first), 1u);
    EXPECT_EQ(Dlg().Links.count(first + 2), 1u);
    Dlg().resize(801, 601);
    Dlg().show();
    ConsoleOutput& output = Dlg().OutputControl();
    // The view follows the newest line, so it is scrolled back to bring the first pair of links
    // under the hit test.
    output.verticalScrollBar()->setValue(0);
    for (int at : {first, first + 2}) {
        SCOPED_TRACE(at);
        QTextCursor cursor(output.document());
        cursor.setPosition(at + 1);
        EXPECT_EQ(output.LinkAt(output.cursorRect(cursor).center()), at);
    }
}

// Auto clear counts the lines shown, the dropped ones too.
TEST_F(ConsoleOutput_, AutoClearCountsLinesTheConsoleDropped)
{
    Dlg().SetOutputLineLimit(20);
    fx.automation->AutoClear = true;
    fx.automation->clsTime = 50;
    // The document holds about 20 lines at a time, yet the count has to reach 50, so it cannot be
    // read off the document.
    for (int i = 1; i <= 50; ++i)
        Dlg().Print(std::to_string(i) + "\n");
    EXPECT_NE(fx.PositionOf("50\n"), -1);
    EXPECT_NE(fx.PositionOf("40\n"), -1);
    Dlg().Print("51\n");
    EXPECT_EQ(fx.OutputText(), "51\n");
    for (int i = 52; i <= 100; ++i)
        Dlg().Print(std::to_string(i) + "\n");
    EXPECT_TRUE(Contains(fx.OutputText(), "100\n"));
    Dlg().Print("101\n");
    EXPECT_EQ(fx.OutputText(), "101\n");
}

TEST_F(ConsoleOutput_, SilentModeShowsNothingButStillMatches)
{
    fx.automation->SilentEnabled = true;
    Dlg().Print("quiet\n");
    // Silence holds back the display only: the same line still reaches the matcher.
    EXPECT_EQ(fx.OutputText(), "");
    EXPECT_EQ(fx.automation->matched, std::vector<std::string>{"quiet"});
}

TEST_F(ConsoleOutput_, ClearScreenKeepsTheColoursOfTheTable)
{
    Dlg().Print("$HIY{a|x}");
    Dlg().OnMenuClearScreen();
    EXPECT_EQ(fx.OutputText(), "");
    EXPECT_TRUE(Dlg().Links.empty());
    // The yellow in force before the clearing must not carry over: text without a code gets the
    // COM colour again.
    Dlg().Print("b");
    EXPECT_EQ(fx.ColorAt(0), kBlue);
    EXPECT_EQ(Dlg().Output->palette().color(QPalette::Base), QColor(255, 255, 255));
}

TEST_F(ConsoleOutput_, TheUsersSelectionSurvivesAPrint)
{
    Dlg().Print("select me\n");
    QTextCursor selection(Dlg().Output->document());
    selection.setPosition(0);
    selection.setPosition(6, QTextCursor::KeepAnchor);
    // Print has to append its text without moving this cursor, or a user could not copy while
    // lines arrive.
    Dlg().Output->setTextCursor(selection);
    Dlg().Print("$HIYmore {a|b}\n");
    EXPECT_EQ(Dlg().Output->textCursor().selectedText(), "select");
}

TEST_F(ConsoleOutput_, PrintFromAnotherThreadLandsOnTheConsole)
{
    std::thread worker([this] { Dlg().Print("from a worker\n"); });
    // The wait comes before join(), so this thread stays free to take over the worker's text while
    // the worker may still be busy.
    ASSERT_TRUE(SpinUntil([&] { return !fx.automation->matched.empty(); }));
    worker.join();
    EXPECT_EQ(fx.OutputText(), "from a worker\n");
}

using SessionLog_ = ConsoleOutput_;

TEST_F(SessionLog_, RecordWritesStampsAndTheShownTextAndAppendsOnTheSameDay)
{
    Dlg().OnMenuRecord();
    EXPECT_TRUE(fx.automation->LogEnabled);
    EXPECT_TRUE(Dlg().IsMenuItemChecked(ConsoleDlg::kMenuRecord));
    EXPECT_NE(QtText::ToGbk(Dlg().windowTitle()).find(" <记>"), std::string::npos);
    Dlg().Print("$HIY{看看|look}\n");
    // The log gets what the console got: codes are stripped from the normal line above but stay in
    // this raw one.
    Dlg().Print("$HIYraw$COM\n", true);
    Dlg().OnMenuRecord();
    EXPECT_FALSE(fx.automation->LogEnabled);
    EXPECT_EQ(Dlg().SessionLog, nullptr);
    // The same day gives the same file name, so the second recording must continue the file rather
    // than replace it.
    Dlg().OnMenuRecord();
    Dlg().Print("second\n");
    Dlg().OnMenuRecord();

    const std::string log = TempFolder::Read(LogFile());
    std::vector<std::string> lines;
    // Collects only lines that end in a line feed; an unfinished rest would not be counted.
    for (std::size_t start = 0, lf; (lf = log.find('\n', start)) != std::string::npos; start = lf + 1)
        lines.push_back(log.substr(start, lf - start));
    // The first recording gives a stamp, two texts and a stamp, the second a stamp, one text and a
    // stamp: 4 + 3 = 7.
    ASSERT_EQ(lines.size(), 7u) << log;
    EXPECT_NE(lines[0].find("打开记录."), std::string::npos);
    EXPECT_EQ(lines[1], "{看看|look}");
    EXPECT_EQ(lines[2], "$HIYraw$COM");
    EXPECT_NE(lines[3].find("关闭记录."), std::string::npos);
    EXPECT_NE(lines[4].find("打开记录."), std::string::npos);
    EXPECT_EQ(lines[5], "second");
    EXPECT_NE(lines[6].find("关闭记录."), std::string::npos);
    EXPECT_TRUE(fx.boxes.boxes.empty());
}

TEST_F(SessionLog_, RecordAdoptsALogThatWasOpenedAlready)
{
    // Opens the log without the menu. The menu command must then take over the open log instead of
    // failing on it, and switch it off as usual the next time.
    ASSERT_TRUE(Dlg().OpenSessionLog());
    Dlg().OnMenuRecord();
    EXPECT_TRUE(fx.boxes.boxes.empty());
    EXPECT_TRUE(fx.automation->LogEnabled);
    Dlg().OnMenuRecord();
    const std::string log = TempFolder::Read(LogFile());
    EXPECT_NE(log.find("打开记录."), std::string::npos);
    EXPECT_NE(log.find("关闭记录."), std::string::npos);
}

TEST_F(SessionLog_, AFolderThatCannotBeMadeLeavesLoggingOff)
{
    // A file where the log folder should be.
    TempFolder::Write(fx.folder.File("log"), "not a folder");
    // The failed attempt must leave no half state: the flag and the check mark stay off, and the
    // user gets a single message.
    Dlg().OnMenuRecord();
    EXPECT_FALSE(fx.automation->LogEnabled);
    EXPECT_FALSE(Dlg().IsMenuItemChecked(ConsoleDlg::kMenuRecord));
    ASSERT_EQ(fx.boxes.boxes.size(), 1u);
    EXPECT_EQ(fx.boxes.boxes[0].text, "打开记录文件失败");
}

} // namespace

}  // namespace pellor
