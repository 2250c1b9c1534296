/*
 * Paints a small box with the current room, its near neighbours and the links between them, and
 * opens the map window on a left click. Refresh is the control path: WalkBinding's listeners call
 * it, it decides whether the box may be seen, places it and asks for a repaint. Painting keeps no
 * copy of the graph; it collects the nodes from WalkBinding afresh and scales their coordinates to
 * the box. MiniMapNodes puts the current room at index 0, and the drawing relies on that for its
 * colour.
 */
#include "kestrin/walk/qt/MiniMap.h"

#include "kestrin/walk/qt/MapColours.h"
#include "kestrin/walk/qt/MapWnd.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/EngineState.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <algorithm>
#include <cstdlib>

namespace kestrin {
using namespace ::platform;

// Bresenham's line: error holds the balance between both axes, so no division is needed. From
// (0,0) to (3,1) it visits (0,0), (1,0), (2,1), (3,1). A line longer than the step limit ends
// early, which bounds the point list at 2700.
void MiniMap::DrawThickLine(QPainter& p, QPoint from, QPoint to, const QColor& colour)
{
    // Each pixel with its right and lower neighbour, at most 900 steps.
    std::vector<QPoint> points;
    int x = from.x(), y = from.y();
    const int dx = std::abs(to.x() - x), dy = -std::abs(to.y() - y);
    const int sx = x < to.x() ? 1 : -1, sy = y < to.y() ? 1 : -1;
    int error = dx + dy;
    for (int step = 0; step < 900; ++step) {
        points.insert(points.end(), {QPoint(x, y), QPoint(x + 1, y), QPoint(x, y + 1)});
        if (x == to.x() && y == to.y())
            break;
        // Taken once before either update, so both tests judge the same error and one step can
        // move diagonally.
        const int e2 = 2 * error;
        if (e2 >= dy)
            error += dy, x += sx;
        if (e2 <= dx)
            error += dx, y += sy;
    }
    p.setPen(QPen(colour, 1));
    p.drawPoints(points.data(), static_cast<int>(points.size()));
}

MiniMap::MiniMap(QWidget* view, WalkBinding& walk) : QWidget(view), walk_(walk)
{
    setObjectName("MiniMap");
    font_ = CjkFonts::ForFamily(QStringLiteral("宋体"), 9);
    font_.setPixelSize(12);
    hide();
    // WalkBinding has no way to remove a listener, so this one may outlive the widget; the
    // QPointer turns null then and the call does nothing.
    walk_.AddListener([self = QPointer<MiniMap>(this)] {
        if (self)
            self->Refresh();
    });
}

QRect MiniMap::MiniMapRect(int V, int U, bool walking)
{
    // Sizes of 64 or less count as a view not laid out yet and are replaced by 384 by 288.
    if (V <= 64)
        V = 384;
    if (U <= 64)
        U = 288;
    // For a 635 by 520 view the margin is 7 and the width 165, giving left 463, top 7 and height
    // 34, or 48 while walking.
    const int m = std::max(4, V / 90);
    const int width = std::min(std::clamp(V * 26 / 100, 108, 168), V - 2 * m);
    const int right = V - m;
    const int left = std::max(right - width, m);
    const int height = std::min(U / 4, walking ? 48 : 34);
    return QRect(left, m, right - left, height);
}

std::vector<int> MiniMap::MiniMapNodes(int maximum)
{
    const WebMap& m = walk_.Map();
    const int current = walk_.CurrentMapNode();
    if (current < 0 || maximum <= 0)
        return {};
    std::vector<int> nodes{current};
    const MapNode& c = m.Node(current);
    // The current room counts towards maximum, so 16 leaves space for 15 neighbours. Negative
    // indices are skipped, and the search drops a neighbour listed twice.
    for (int k = 0; k < c.neighbourCount && static_cast<int>(nodes.size()) < maximum; ++k) {
        const int n = c.neighbourIndices[k];
        if (n >= 0 && !m.MapNodesFar(current, n) && std::find(nodes.begin(), nodes.end(), n) == nodes.end())
            nodes.push_back(n);
    }
    return nodes;
}

void MiniMap::Refresh()
{
    // Without a map scene the world counts as entered once a room is known.
    const bool inWorld = theEngine.InWorld || (!theEngine.map && !walk_.CurrentRoomKey().empty());
    if (theEngine.InWorld && theEngine.FightMode)
        MapWnd::DestroyMapWnd();
    // The fight test stands without InWorld here, so a fight hides the box even when no map scene
    // is set.
    if (!parentWidget() || !inWorld || theEngine.FightMode || theDisplayState.imagesHidden) {
        hide();
        return;
    }
    walk_.Map();
    const QRect box = MiniMapRect(parentWidget()->width(), parentWidget()->height(), walk_.Path().AutoPathIsActive());
    setGeometry(box);
    show();
    raise();
    update();
}

bool MiniMap::MiniMapHitTest(int x, int y) const
{
    // geometry() is in the parent's coordinates, so x and y must be view pixels, not positions
    // inside the box.
    return isVisible() && !theEngine.FightMode && geometry().contains(x, y);
}

void MiniMap::paintEvent(QPaintEvent*)
{
    using namespace MapColours;
    QPainter p(this);
    const QRect box(0, 0, width() - 1, height() - 1);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(kMiniBorder, 1));
    p.setBrush(kBackground);
    p.drawRoundedRect(box, 6, 6);
    p.setClipRect(box.adjusted(3, 3, -3, -3));

    const QRect inner = box.adjusted(6, 6, -6, -6);
    const std::vector<int> nodes = MiniMapNodes(16);
    const WebMap& m = walk_.Map();
    // A view 80 pixels high gives a box of 20 and an inner height of 7, so just the room key is
    // drawn.
    if (!nodes.empty() && inner.width() > 8 && inner.height() > 8) {
        float minX = m.Node(nodes[0]).x, maxX = minX, minY = m.Node(nodes[0]).y, maxY = minY;
        for (int n : nodes) {
            minX = std::min(minX, m.Node(n).x), maxX = std::max(maxX, m.Node(n).x);
            minY = std::min(minY, m.Node(n).y), maxY = std::max(maxY, m.Node(n).y);
        }
        // Keeps the divisions in at() away from zero. A lone room at x 0.5 gets the range 0.49 to
        // 0.51 and lands in the middle.
        if (maxX - minX < 0.004f)
            minX -= 0.01f, maxX += 0.01f;
        if (maxY - minY < 0.004f)
            minY -= 0.01f, maxY += 0.01f;
        auto at = [&](int n) {
            return QPoint(inner.left() + static_cast<int>((m.Node(n).x - minX) / (maxX - minX) * inner.width()),
                          inner.top() + static_cast<int>((m.Node(n).y - minY) / (maxY - minY) * inner.height()));
        };
        p.setRenderHint(QPainter::Antialiasing, false);
        for (int a : nodes)
            for (int k = 0; k < m.Node(a).neighbourCount; ++k) {
                const int b = m.Node(a).neighbourIndices[k];
                // A link listed by both rooms is drawn once, from the lower index; links leaving
                // the collected set are dropped.
                if (b > a && std::find(nodes.begin(), nodes.end(), b) != nodes.end())
                    DrawThickLine(p, at(a), at(b), kEdge);
            }
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(Qt::NoPen);
        // Runs backwards so that the current room, index 0, is painted last and stays on top of
        // overlapping dots.
        for (std::size_t i = nodes.size(); i-- > 0;) {
            p.setBrush(i == 0 ? kHighlight : kMiniDot);
            p.drawEllipse(at(nodes[i]), 3, 3);
        }
    }
    const std::string key = walk_.CurrentRoomKey();
    p.setFont(font_);
    p.setPen(kHighlight);
    p.drawText(QPoint(box.left() + 8, box.bottom() - 16 + QFontMetrics(font_).ascent()),
               QtText::FromGbk(key.empty() ? std::string("webmap.json") : key));
}

void MiniMap::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && !theEngine.FightMode)
        MapWnd::MiniMapClick(walk_);
}

}  // namespace kestrin
