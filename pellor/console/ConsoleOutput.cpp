#include "pellor/console/ConsoleOutput.h"

#include "platform/text/qt/QtText.h"

#include <QHelpEvent>
#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QToolTip>

namespace pellor {
using namespace ::platform;

ConsoleOutput::ConsoleOutput(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setMouseTracking(true);
}

int64_t ConsoleOutput::AppendLink(const QString& label, QTextCharFormat format)
{
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::End);
    const int64_t position = droppedChars_ + cursor.position();
    // The href only marks the run as a link: one format serves every link of
    // a colour and command, so the document's formats do not grow with lines.
    linkMark_ = !linkMark_;
    format.setAnchor(true);
    format.setAnchorHref(linkMark_ ? QStringLiteral("a") : QStringLiteral("b"));
    cursor.insertText(label, format);
    return position;
}

int64_t ConsoleOutput::LinkAt(const QPoint& viewportPos) const
{
    if (anchorAt(viewportPos).isEmpty())
        return -1;
    const QPointF inDocument(viewportPos.x() + horizontalScrollBar()->value(),
                             viewportPos.y() + verticalScrollBar()->value());
    const int at = document()->documentLayout()->hitTest(inDocument, Qt::ExactHit);
    if (at < 0)
        return -1;
    const QTextBlock block = document()->findBlock(at);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(at))
            return fragment.charFormat().isAnchor() ? droppedChars_ + fragment.position() : -1;
    }
    return -1;
}

int ConsoleOutput::DropOldestLines(int limit)
{
    const int excess = document()->blockCount() - limit;
    // In batches, so a long session pays for it once every many lines.
    if (excess <= limit / 10)
        return 0;
    QTextCursor cursor(document());
    cursor.movePosition(QTextCursor::Start);
    cursor.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor, excess);
    droppedChars_ += cursor.selectionEnd();
    droppedLines_ += excess;
    cursor.removeSelectedText();
    return excess;
}

void ConsoleOutput::Clear()
{
    clear();
    droppedChars_ = 0;
    droppedLines_ = 0;
}

int ConsoleOutput::LineCount() const
{
    // The empty block after a final line break is where the next line goes.
    const QTextDocument* doc = document();
    if (doc->isEmpty())
        return 0;
    const int blocks = doc->blockCount();
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

void ConsoleOutput::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const int64_t position = LinkAt(event->position().toPoint());
        if (position >= 0 && LinkPressed) {
            LinkPressed(position);
            event->accept();
            return;
        }
    }
    QTextEdit::mousePressEvent(event);
}

bool ConsoleOutput::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QTextCursor cursor = cursorForPosition(help->pos());
        QTextCursor probe(cursor);
        // The format of the character under the pointer, not the one before it.
        probe.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        // A link's command, the server's text: never read as markup.
        const QString tip = probe.charFormat().toolTip();
        if (!tip.isEmpty() && !anchorAt(help->pos()).isEmpty())
            QToolTip::showText(help->globalPos(), QtText::PlainTip(tip), viewport());
        else
            QToolTip::hideText();
        return true;
    }
    return QTextEdit::viewportEvent(event);
}

}  // namespace pellor
