#pragma once
// The console's text control: read-only rich text with link runs. A link is
// known by the position its label starts at, counted over all text shown
// since the last clear, so a position stays one link's while the oldest
// lines are dropped. A left press on a link reports that position; resting
// the pointer on one shows its command as a tooltip.
#include <QTextEdit>

#include <cstdint>
#include <functional>

namespace pellor {

class ConsoleOutput : public QTextEdit {
public:
    explicit ConsoleOutput(QWidget* parent = nullptr);

    std::function<void(int64_t position)> LinkPressed;

    // Appends a link's label in the format given (colour, tooltip); returns
    // the position it starts at.
    int64_t AppendLink(const QString& label, QTextCharFormat format);
    // The link position under a point of the viewport, or -1.
    int64_t LinkAt(const QPoint& viewportPos) const;
    int LineCount() const;

    // Drops the oldest lines when there are more than the limit, some at a
    // time; returns the lines dropped.
    int DropOldestLines(int limit);
    // Empties the control; positions count from 0 again.
    void Clear();
    int64_t DroppedChars() const { return droppedChars_; }
    int64_t DroppedLines() const { return droppedLines_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    int64_t droppedChars_ = 0;
    int64_t droppedLines_ = 0;
    // Two links side by side differ in this mark, so their runs stay apart.
    bool linkMark_ = false;
};

}  // namespace pellor
