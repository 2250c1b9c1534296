#pragma once
// The console's text control: read-only rich text whose link runs carry the
// position their label starts at. A left press on a link reports that
// position; resting the pointer on one shows its command as a tooltip.
#include <QTextEdit>

#include <functional>

class ConsoleOutput : public QTextEdit {
public:
    explicit ConsoleOutput(QWidget* parent = nullptr);

    std::function<void(int position)> LinkPressed;

    // The link position under a point of the viewport, or -1.
    int LinkAt(const QPoint& viewportPos) const;
    int LineCount() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
};
