#include "pellor/core/console/ConsoleOutput.h"

#include "platform/text/qt/QtText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QTextBlock>
#include <QToolTip>

ConsoleOutput::ConsoleOutput(QWidget* parent) : QTextEdit(parent)
{
    setReadOnly(true);
    setUndoRedoEnabled(false);
    setMouseTracking(true);
}

int ConsoleOutput::LinkAt(const QPoint& viewportPos) const
{
    const QString href = anchorAt(viewportPos);
    if (href.isEmpty())
        return -1;
    bool ok = false;
    const int position = href.toInt(&ok);
    return ok ? position : -1;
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
        const int position = LinkAt(event->position().toPoint());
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
