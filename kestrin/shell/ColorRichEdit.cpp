/*
 * Turns GBK text with "$" codes into coloured blocks at the end of a read-only Qt text view. An
 * append first trims the document, then scans the bytes, collecting plain text in a pending string
 * that WritePending inserts in the current colour. The pending text is written out before the
 * colour changes, before a line break and before it would pass kPiece. The scroll bar handler and
 * the wheel handler keep readerAway_, which together with the caret decides whether an append
 * follows the newest line or puts the old view back.
 */
#include "kestrin/shell/ColorRichEdit.h"

#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"

#include <QMetaObject>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace kestrin {
using namespace ::platform;

namespace {
// The red part sits in the lowest byte, so 0x0000FF gives QColor(255, 0, 0).
QColor FromRgb(uint32_t c)
{
    return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}
} // namespace

ColorRichEdit::ColorRichEdit(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setLineWrapMode(QTextEdit::WidgetWidth);
    document()->setDocumentMargin(2);
    // Only the reader's own scrolling decides whether the view stays put;
    // the range grows later than the text when the layout catches up.
    QScrollBar* bar = verticalScrollBar();
    connect(bar, &QScrollBar::actionTriggered, this, [this, bar] {
        // actionTriggered arrives before the bar takes its new value, so the comparison is queued
        // and sees where the action ended.
        QMetaObject::invokeMethod(this, [this, bar] { readerAway_ = bar->value() < bar->maximum(); },
                                  Qt::QueuedConnection);
    });
}

void ColorRichEdit::wheelEvent(QWheelEvent* event)
{
    // The base class moves the bar first; comparing earlier would test the old position.
    QTextEdit::wheelEvent(event);
    readerAway_ = verticalScrollBar()->value() < verticalScrollBar()->maximum();
}

void ColorRichEdit::LoadColors(const std::string& colorFile)
{
    // Starting from a fresh table keeps codes of an earlier file from carrying over.
    colors_ = ColorTable();
    if (!colors_.LoadFile(colorFile))
        return;
    QPalette p = palette();
    p.setColor(QPalette::Base, FromRgb(colors_.Background().value_or(0)));
    setPalette(p);
}

// An unknown code leaves the current colour alone; AppendText relies on the false result to print
// the "$" itself.
bool ColorRichEdit::SetColorByCode(std::string_view code)
{
    auto c = colors_.Lookup(code);
    if (!c)
        return false;
    current_ = FromRgb(*c);
    return true;
}

int ColorRichEdit::LineCount() const
{
    // An empty QTextDocument still has one block, so blockCount alone would give 1.
    return document()->isEmpty() ? 0 : document()->blockCount();
}

void ColorRichEdit::WritePending(std::string& pending)
{
    if (pending.empty())
        return;
    QTextCursor c(document());
    c.movePosition(QTextCursor::End);
    QTextCharFormat f;
    f.setForeground(current_);
    f.setFontWeight(QFont::Normal);
    c.insertText(QtText::FromGbk(pending), f);
    pending.clear();
    ++lastPieces_;
}

void ColorRichEdit::AppendText(std::string_view text, bool forceBottom)
{
    if (text.empty())
        return;
    // Trimming comes before the scroll value and length are read, so both describe the text that
    // is kept. The new text itself is not trimmed until the next append.
    TrimLines();
    lastPieces_ = 0;
    QScrollBar* bar = verticalScrollBar();
    const int oldScroll = bar->value();
    // characterCount includes the closing paragraph mark. With a length of 100, a caret at 99 or
    // 100 counts as at the end and one at 98 as moved away.
    const int length = document()->characterCount() - 1;
    const QTextCursor caret = textCursor();
    // The reader put the caret or a selection inside the text, or scrolled up.
    const bool readerAway = (caret.selectionStart() < length - 1 && caret.selectionEnd() < length - 1)
                            || readerAway_;
    const bool follow = forceBottom || !readerAway;

    SetColorByCode("COM");
    std::string pending;
    if (!document()->isEmpty()) {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.insertBlock();
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char b = text[i];
        if (b == '$') {
            // The text so far belongs to the old colour, so it is written before the lookup can
            // change current_.
            WritePending(pending);
            std::string_view code = text.substr(i + 1, 3);
            if (SetColorByCode(code)) {
                // In "$HIYab" with HIY known, i moves from 0 to 3 and the loop's own step brings
                // it to "a".
                i += code.size();
                continue;
            }
            pending += b;
        } else if (b == '\r') {
            // Dropping "\r" makes "\r\n" give one new line.
            continue;
        } else if (b == '\n') {
            WritePending(pending);
            QTextCursor c(document());
            c.movePosition(QTextCursor::End);
            c.insertBlock();
        } else {
            // A piece never ends inside a double-byte character.
            const std::size_t w = TextCodec::CharLength(text, i);
            // With 499 bytes waiting, a two-byte character would make 501, so the 499 are written
            // first.
            if (pending.size() + w > kPiece)
                WritePending(pending);
            pending.append(text.substr(i, w));
            i += w - 1;
        }
    }
    WritePending(pending);
    if (follow) {
        QTextCursor end(document());
        end.movePosition(QTextCursor::End);
        setTextCursor(end);
        ensureCursorVisible();
        bar->setValue(bar->maximum());
        readerAway_ = false;
    } else {
        // Setting the caret can scroll the view to it, so the old scroll value goes in afterwards.
        setTextCursor(caret);
        bar->setValue(oldScroll);
    }
}

void ColorRichEdit::ScrollToBottom()
{
    QTextCursor end(document());
    end.movePosition(QTextCursor::End);
    setTextCursor(end);
    ensureCursorVisible();
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    readerAway_ = false;
}

void ColorRichEdit::TrimLines()
{
    const int n = LineCount();
    const int length = document()->characterCount() - 1;
    if (n <= kMaxLines && length <= kMaxChars)
        return;
    int keep = kKeepLines;
    // Too many characters keep half the lines, within 80 to 280: 300 lines keep 150, 100 lines
    // keep 80. With 60 lines nothing goes here and the loop below does the work.
    if (length > kMaxChars)
        keep = std::clamp(n / 2, 80, kKeepLines);
    QTextCursor c(document());
    if (n - keep > 0) {
        c.movePosition(QTextCursor::Start);
        c.setPosition(document()->findBlockByNumber(n - keep).position(), QTextCursor::KeepAnchor);
        c.removeSelectedText();
    }
    // Few long lines: drop the oldest whole lines while they do not fit, and
    // of one line too long on its own keep the newest characters.
    while (document()->characterCount() - 1 > kMaxChars && document()->blockCount() > 1) {
        QTextCursor first(document()->firstBlock());
        first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor);
        first.removeSelectedText();
    }
    // Only a single line can still be too long here; at 24100 characters its first 100 are cut.
    const int over = document()->characterCount() - 1 - kMaxChars;
    if (over > 0) {
        QTextCursor head(document());
        head.setPosition(over, QTextCursor::KeepAnchor);
        head.removeSelectedText();
    }
}

void ColorRichEdit::Clear()
{
    clear();
}

}  // namespace kestrin
