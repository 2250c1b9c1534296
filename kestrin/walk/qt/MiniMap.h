#pragma once
// The mini map: a small rounded box at the game view's top-right corner
// with the current room, its near neighbours and the room's key. A click
// on it opens the map window. An overlay widget over the view.
#include <QFont>
#include <QRect>
#include <QWidget>

#include <vector>

class QPainter;

namespace kestrin {

class WalkBinding;

class MiniMap : public QWidget {
public:
    MiniMap(QWidget* view, WalkBinding& walk);

    // The box for a view of this size, in view pixels.
    static QRect MiniMapRect(int viewWidth, int viewHeight, bool walking);
    // The current node first, then its neighbours that are not far from it.
    std::vector<int> MiniMapNodes(int maximum);
    // Shown or hidden and placed for the world's state; closes the map
    // window when a fight starts.
    void Refresh();
    bool MiniMapHitTest(int x, int y) const;
    static void DrawThickLine(QPainter& p, QPoint from, QPoint to, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    WalkBinding& walk_;
    QFont font_;
};

}  // namespace kestrin
