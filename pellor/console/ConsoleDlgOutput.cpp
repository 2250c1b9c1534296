// ConsoleDlg's output and session log: colour codes and links printed into
// the console, each line handed to the automation, the oldest lines
// dropped, and everything printed appended to the day's log file.
#include "pellor/console/ConsoleDlg.h"
#include "pellor/console/ConsoleOutput.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/UiBridge.h"

#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>

#include <cstdio>
#include <ctime>

#include <sys/stat.h>
#include <unistd.h>

namespace pellor {
using namespace ::platform;

namespace {

// Print turns GBK text into coloured runs and clickable links, appends it to the session log and
// hands its finished lines to the engine. Colors maps code names to colours, and CurrentColor
// carries the last one over from one print to the next. Links maps the position of each inserted
// link to its command, so it has to shrink whenever text leaves the console. Printing from another
// thread is passed to the window's own thread first, which keeps this state in one place.
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;

const char* const kLogFailed = "打开记录文件失败";

// Red sits in the lowest byte: 0x0000FF is pure red and 0xFF0000 pure blue.
QColor ToQColor(uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

std::string FormatLocalTime(const char* format, std::time_t when)
{
    // localtime_r fills this local struct, so no static buffer is shared between threads.
    std::tm local{};
    localtime_r(&when, &local);
    char text[128] = {};
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Only A to Z pass. The lead byte of a GBK character lies outside that range, so Chinese text
// after a '$' is not taken for a colour name.
bool IsUpperName(const std::string& name)
{
    for (char c : name)
        if (c < 'A' || c > 'Z')
            return false;
    return true;
}

// The parts of a command list, split at every ASCII separator.
std::vector<std::string> SplitAt(const std::string& text, char separator)
{
    // Empty parts are kept: "a::b" gives "a", "" and "b". The result has at least one part, even
    // for empty text.
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = TextCodec::FindAscii(text, separator, start);
        if (at == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

} // namespace

// ---- console output ----

void ConsoleDlg::ReadColors()
{
    const std::string path = TextCodec::GbkToUtf8(ProgramPath.Folder() + "color.txt");
    std::FILE* file = std::fopen(path.c_str(), "r");
    if (!file) {
        // These defaults apply only when the file can't be opened. A file that leaves out COM or
        // GND gets black for it through ColorOf.
        Colors["COM"] = kBlack;
        Colors["GND"] = kWhite;
        return;
    }
    char name[4] = {};
    int r = 0, g = 0, b = 0;
    // Reading stops at the first entry that is not a name and three numbers. The width of 3 leaves
    // room for the terminating zero in name. "ORG 255 128 0" is stored as 0x0080FF, and only the
    // low eight bits of each number count, so 256 becomes 0.
    while (std::fscanf(file, "%3s%d%d%d", name, &r, &g, &b) == 4)
        Colors[name] = uint32_t(r & 0xFF) | uint32_t(g & 0xFF) << 8 | uint32_t(b & 0xFF) << 16;
    std::fclose(file);
}

// An unknown name is added as black, and from then on Print finds it in Colors as a known code.
uint32_t ConsoleDlg::ColorOf(const std::string& name)
{
    return Colors.try_emplace(name, 0).first->second;
}

void ConsoleDlg::ResetOutputColors()
{
    CurrentColor = ColorOf("COM");
    QPalette palette = Output->palette();
    palette.setColor(QPalette::Base, ToQColor(ColorOf("GND")));
    palette.setColor(QPalette::Text, ToQColor(CurrentColor));
    Output->setPalette(palette);
}

// The order matters: clear if due, filter, take out the colour codes, insert, log, and only then
// match lines. Raw text skips the filter, the codes, the links and the matching, but is still
// logged.
void ConsoleDlg::Print(const std::string& text, bool raw, bool inertLinks)
{
    if (QThread::currentThread() != thread()) {
        // The lambda refers to the caller's arguments, so Call must not return before it has run.
        Bridge->Call([&] { Print(text, raw, inertLinks); });
        return;
    }
    if (!Engine)
        return;

    // Zero or less turns the automatic clearing off. With 500, 300 lines present and 200 dropped
    // reach the limit, and the screen is cleared before this text goes in.
    const int32_t clsTime = Engine->ClsTime();
    // Dropped lines count as shown: clearing follows what was printed.
    if (Engine->AutoClear && clsTime > 0 && Output->LineCount() + Output->DroppedLines() >= clsTime)
        OnMenuClearScreen();

    // The filter sees the text with its colour codes still in it. Filtered text is neither logged
    // nor matched. The debug echo is printed raw, so it can't be filtered in turn and recurse.
    if (!raw && Engine->IsFiltered(text)) {
        if (Engine->DebugEcho)
            Print("过滤：" + text, true);
        return;
    }

    // Kept because scrolling and inserting may disturb the user's caret and selection; the last
    // line of this function puts them back.
    const QTextCursor selection = Output->textCursor();

    std::string shown = text;
    // The position is an offset into the text after the codes up to this one were removed.
    struct Code {
        std::size_t position;
        uint32_t color;
    };
    std::vector<Code> codes;
    if (!raw) {
        std::size_t at = 0;
        // Codes beyond kMaxColourCodes stay in the text as ordinary characters.
        while (codes.size() < kMaxColourCodes &&
               (at = TextCodec::FindAscii(shown, '$', at)) != std::string::npos) {
            // A code is '$' and three characters. Any later '$' would be even closer to the end,
            // so the search can stop.
            if (shown.size() - at < 4)
                break;
            const std::string name = shown.substr(at + 1, 3);
            auto known = Colors.find(name);
            bool isCode = false;
            uint32_t color = 0;
            // A name listed with the value 1 is not a code and stays visible. A name not listed
            // counts as a black code if it is three capitals.
            if (known != Colors.end()) {
                isCode = known->second != 1;
                color = known->second;
            } else if (IsUpperName(name)) {
                isCode = true;
            }
            if (!isCode) {
                // Only the '$' is passed over, so in "$$RED" the second '$' is still tried as the
                // start of a code.
                ++at;
                continue;
            }
            // The search position stays put, as the following text has moved up to it.
            // "ab$REDcd$GRNe" becomes "abcde" with colours starting at 2 and 4.
            shown.erase(at, 4);
            codes.push_back({at, color});
        }
    }

    const bool plain = raw || inertLinks;
    if (!Engine->SilentEnabled) {
        if (codes.empty()) {
            InsertLinks(shown, true, plain);
        } else {
            // Text before the first code keeps the colour that the previous print ended with.
            if (codes.front().position > 0)
                InsertLinks(shown.substr(0, codes.front().position), true, plain);
            for (std::size_t i = 0; i < codes.size(); ++i) {
                const std::size_t end = i + 1 < codes.size() ? codes[i + 1].position : shown.size();
                CurrentColor = codes[i].color;
                InsertLinks(shown.substr(codes[i].position, end - codes[i].position), true, plain);
            }
        }
        // The matching loop below scrolls only for text longer than two bytes, so a bare line
        // break is scrolled here.
        if (shown.size() <= 2)
            ScrollDownOneLine();
        DropOldestLines();
    }

    // Outside the silent test, so the log also gets what the console doesn't show. The codes are
    // gone by now, but link braces are still in the text.
    AppendToLog(shown);

    if (!raw) {
        std::string rest = shown;
        std::size_t lf;
        // Each line goes to the engine without its '\n': "one\ntwo\nrest" hands over "one" and
        // "two" and leaves "rest" unmatched. A remainder of two bytes or less ends the loop.
        while (rest.size() > 2 && (lf = rest.find('\n')) != std::string::npos) {
            if (!Engine->SilentEnabled)
                ScrollDownOneLine();
            Engine->MatchLine(rest.substr(0, lf));
            rest.erase(0, lf + 1);
            if (rest.empty())
                break;
        }
    }

    Output->setTextCursor(selection);
}

void ConsoleDlg::InsertRun(const std::string& text)
{
    if (text.empty())
        return;
    // A cursor of its own at the end of the document, so text is appended wherever the user's
    // caret stands.
    QTextCursor cursor(Output->document());
    cursor.movePosition(QTextCursor::End);
    QTextCharFormat format;
    format.setForeground(ToQColor(CurrentColor));
    cursor.insertText(QtText::FromGbk(text), format);
}

// "{label|command}" becomes an underlined link: "go {north|n} now" prints "go ", a link north that
// runs n, and " now". Braces without a bar are dropped and their content is printed as plain text.
// An unclosed brace is printed as it stands.
void ConsoleDlg::InsertLinks(const std::string& text, bool undo, bool plain)
{
    std::size_t from = 0;
    for (;;) {
        // Plain text is treated as having no brace and goes out in one run. In GBK the second byte
        // of a character can equal '{', '|' or '}', hence FindAscii and not a plain byte search.
        const std::size_t open = plain ? std::string::npos : TextCodec::FindAscii(text, '{', from);
        const std::size_t close = open == std::string::npos ? open : TextCodec::FindAscii(text, '}', open + 1);
        if (close == std::string::npos) {
            InsertRun(text.substr(from));
            return;
        }
        InsertRun(text.substr(from, open - from));
        const std::string inside = text.substr(open + 1, close - open - 1);
        const std::size_t bar = TextCodec::FindAscii(inside, '|');
        if (bar == std::string::npos) {
            InsertRun(inside);
        } else {
            const std::string label = inside.substr(0, bar);
            const std::string command = inside.substr(bar + 1);
            QTextCharFormat format;
            format.setForeground(ToQColor(CurrentColor));
            format.setFontUnderline(true);
            format.setToolTip(QtText::FromGbk(command));
            Links[Output->AppendLink(QtText::FromGbk(label), format)] = command;
        }
        from = close + 1;
    }
}

void ConsoleDlg::ScrollDownOneLine()
{
    Output->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
}

void ConsoleDlg::OnLinkClick(int64_t position)
{
    auto link = Links.find(position);
    if (link == Links.end() || link->second.empty() || !Engine)
        return;
    // Copied because a command may clear the screen, which empties Links and would leave the
    // iterator dangling.
    const std::string command = link->second;
    // The parts run in order until one returns 0; the rest are then skipped.
    for (const std::string& part : SplitAt(command, ':'))
        if (ExecuteCommand(part, 0) == 0)
            break;
}

void ConsoleDlg::DropOldestLines()
{
    if (Output->DropOldestLines(outputLineLimit_) == 0)
        return;
    // Link positions go on counting the characters already dropped. With 1000 dropped, a link at
    // 999 goes and one at 1000 stays.
    const int64_t kept = Output->DroppedChars();
    for (auto link = Links.begin(); link != Links.end();)
        link = link->first < kept ? Links.erase(link) : std::next(link);
}

void ConsoleDlg::OnMenuClearScreen()
{
    Output->Clear();
    ResetOutputColors();
    Links.clear();
}

// ---- session log ----

std::string ConsoleDlg::SessionLogFolder() const
{
    // Without a profile the folder is relative to the working directory.
    return (Profile ? Profile->Paths.Folder() : std::string()) + "log/";
}

void ConsoleDlg::AppendToLog(const std::string& text)
{
    if (!SessionLog)
        return;
    std::fwrite(text.data(), 1, text.size(), SessionLog);
    // Flushed after each write, so the file is up to date even if the program ends abruptly.
    std::fflush(SessionLog);
}

void ConsoleDlg::WriteLogStamp(const char* format)
{
    AppendToLog(FormatLocalTime(format, WallNow()));
}

// SessionLog is overwritten here, so the caller must have closed an earlier log first.
bool ConsoleDlg::OpenSessionLog(bool reportFailure)
{
    const std::string date = FormatLocalTime("%Y%m%d", WallNow());
    const std::string folder = SessionLogFolder();
    const std::string fsFolder = TextCodec::GbkToUtf8(folder);
    // mkdir makes only the last level, so the folder above must already exist.
    if (::access(fsFolder.c_str(), R_OK | W_OK) != 0 && ::mkdir(fsFolder.c_str(), 0777) != 0) {
        if (reportFailure)
            Boxes->Show(kLogFailed, kAppTitle);
        return false;
    }
    const std::string base = Profile ? Profile->Paths.BaseName() : std::string();
    const std::string path = TextCodec::GbkToUtf8(folder + base + "-" + date + ".txt");
    // Append mode: a second session on the same day continues the same file.
    SessionLog = std::fopen(path.c_str(), "a+");
    if (!SessionLog) {
        if (reportFailure)
            Boxes->Show(kLogFailed, kAppTitle);
        return false;
    }
    return true;
}

void ConsoleDlg::OnMenuRecord()
{
    // The new state comes from the engine's flag, not from the check mark, which the click has
    // already flipped.
    if (Engine)
        SwitchSessionLog(!Engine->LogEnabled, true);
}

}  // namespace pellor
