/*
 * Draws the room graph over the client area and turns clicks into route previews and walks. One
 * window is current at a time, while the view state is static and outlives it, so zoom, view and
 * route are still there on reopening. A timer polls the walk and asks for repaints; each paint
 * picks the rooms to show, measures them, projects them and records the rectangles it drew. Click
 * tests those rectangles, so it answers to what was last painted. Sibling widgets are hidden while
 * the map is open and shown again when it closes.
 */
#include "kestrin/walk/qt/MapWnd.h"

#include "kestrin/state/DisplayState.h"
#include "kestrin/walk/qt/MapColours.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "kestrin/walk/qt/WalkWindow.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStaticText>

#include <algorithm>
#include <cstdio>
#include <deque>

namespace kestrin {
using namespace ::platform;

namespace {

// Becomes null by itself if the parent widget deletes the window.
QPointer<MapWnd> theMapWnd;

QString T(const std::string& gbk)
{
    return QtText::FromGbk(gbk);
}

// The first two characters of a name, or the whole name if it is shorter. SelectShownNodes uses it
// to tell which rooms belong together.
std::string Prefix(const char* name)
{
    std::string p;
    for (int chars = 0; *name && chars < 2 && p.size() < 6; ++chars) {
        const std::size_t w = TextCodec::CharLength(name, 0);
        p.append(name, w);
        name += w;
    }
    return p;
}

// The format must take a %s and then a %d, in that order; longer results are cut at 255 bytes.
std::string Format(const char* format, const std::string& a, int n)
{
    char text[256];
    std::snprintf(text, sizeof text, format, a.c_str(), n);
    return text;
}

} // namespace

MapWnd::ViewState& MapWnd::State()
{
    // One state for all windows in turn, not a member, so closing the map does not lose it.
    static ViewState state;
    return state;
}

MapWnd::MapWnd(QWidget* parent, WalkBinding& walk) : QWidget(parent), walk_(walk)
{
    setObjectName("MapWnd");
    // Qt no longer clears the background, so paintEvent has to fill the whole widget.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(false);
    font_ = CjkFonts::ForFamily(QStringLiteral("宋体"), 10);
    // A pixel size keeps the text in step with the fixed pixel boxes of paintEvent at any screen
    // DPI.
    font_.setPixelSize(14);
    walk_.Map();
    // Forgets the room seen by an earlier window, so the first tick with a room key counts as a
    // change.
    State().lastRoomKey.clear();
    connect(&timer_, &QTimer::timeout, this, [this] { OnTimer(); });
    timer_.start(400);
}

MapWnd::~MapWnd()
{
    timer_.stop();
    // Does nothing after kClose, which has already emptied hidden_; it matters when the window is
    // destroyed some other way.
    ShowPanes();
    // After kClose a newer window may already be current by the time this one is deleted, and its
    // pointer must stay.
    if (theMapWnd == this)
        theMapWnd = nullptr;
}

QWidget* MapWnd::Client(WalkBinding& walk)
{
    const WalkWindow* window = walk.Window();
    return window ? window->ClientArea() : nullptr;
}

// Tries the live widget, then the stored client size, then a fixed rectangle. A size under 64 in
// either direction is passed over, so a widget of 40 by 300 falls through to the stored size.
QRect MapWnd::ClientArea(WalkBinding& walk)
{
    QWidget* client = Client(walk);
    if (client && client->width() >= 64 && client->height() >= 64)
        return QRect(0, 0, client->width(), client->height());
    if (theDisplayState.clientWidth >= 64 && theDisplayState.clientHeight >= 64)
        return QRect(0, 0, theDisplayState.clientWidth, theDisplayState.clientHeight);
    return QRect(8, 8, 220, 280);
}

MapWnd* MapWnd::MiniMapClick(WalkBinding& walk)
{
    // A second click brings the open window back to the front instead of making another.
    if (theMapWnd) {
        theMapWnd->show();
        theMapWnd->Place();
        return theMapWnd;
    }
    QWidget* client = Client(walk);
    if (!client)
        return nullptr;
    // The client widget becomes the parent and so owns the window.
    theMapWnd = new MapWnd(client, walk);
    theMapWnd->setGeometry(ClientArea(walk));
    theMapWnd->HidePanes();
    theMapWnd->show();
    theMapWnd->raise();
    return theMapWnd;
}

bool MapWnd::IsMapWndOpen()
{
    return !theMapWnd.isNull();
}

MapWnd* MapWnd::Instance()
{
    return theMapWnd;
}

void MapWnd::DestroyMapWnd()
{
    // Later: a fight may start from within the window's own handlers.
    if (theMapWnd)
        theMapWnd->RunCommand(kClose);
}

// Remembers just the panes it hides itself, so one that was hidden before stays so when the map
// closes. Place calls this on each tick, which also catches panes shown in the meantime.
void MapWnd::HidePanes()
{
    if (!parentWidget())
        return;
    for (QWidget* w : parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (w == this || !w->isVisible())
            continue;
        w->hide();
        hidden_.push_back(w);
    }
}

void MapWnd::ShowPanes()
{
    const WalkWindow* window = walk_.Window();
    QWidget* view = window ? window->GameView() : nullptr;
    // Panes destroyed since then have become null. The game view stays hidden while images are
    // switched off.
    for (QPointer<QWidget> w : hidden_)
        if (w && (w != view || !theDisplayState.imagesHidden))
            w->show();
    hidden_.clear();
}

// Keeps the map covering the client area, whatever has been resized, shown or replaced since the
// last tick.
void MapWnd::Place()
{
    QWidget* client = Client(walk_);
    if (!client)
        return;
    if (parentWidget() != client)
        setParent(client);
    // Follows the reparenting, since it looks at the children of the current parent.
    HidePanes();
    // setParent hides a widget, so it has to be shown again.
    if (isHidden())
        show();
    if (geometry() != ClientArea(walk_)) {
        setGeometry(ClientArea(walk_));
        update();
    }
    raise();
}

void MapWnd::OnTimer()
{
    ViewState& s = State();
    const std::string key = walk_.CurrentRoomKey();
    bool changed = key != s.lastRoomKey;
    const bool walking = walk_.Path().AutoPathIsActive();
    if (walking)
        RefreshWalkRoute();
    // Starting or stopping a walk adds or removes the stop button, so it needs a repaint even in
    // the same room.
    if (walking != s.walkingSeen) {
        s.walkingSeen = walking;
        changed = true;
    }
    Place();
    if (changed) {
        s.lastRoomKey = key.substr(0, 63);
        update();
    }
}

// Copies the walk's route and cuts off the part already walked. If the player is in no room of the
// route, the copy stays whole; a list of under two rooms leaves the earlier route in place.
void MapWnd::RefreshWalkRoute()
{
    if (!walk_.Path().AutoPathIsActive())
        return;
    const auto& names = walk_.Path().RouteNames();
    if (names.size() < 2)
        return;
    std::vector<std::string> route(names.begin(), names.begin() + std::min<std::size_t>(names.size(), 512));
    const std::string key = walk_.CurrentRoomKey();
    // Searched from the back, so a room that occurs twice counts at its later place. For A, B, C,
    // D with the player in C, last is one step from rbegin, a is 4 - 1 - 1 = 2, and C, D remain.
    const auto last = std::find(route.rbegin(), route.rend(), key);
    if (last != route.rend()) {
        const std::size_t a = route.rend() - last - 1;
        if (a >= 1)
            route.erase(route.begin(), route.begin() + a);
    }
    State().route = std::move(route);
}

void MapWnd::PreviewRoute(const std::string& name)
{
    if (name.empty())
        return;
    ViewState& s = State();
    const int result = walk_.Path().PlanRoute(name);
    s.notice.clear();
    s.chosen = false;
    // Tested before the general negative case, which would otherwise report a missing route during
    // a walk.
    if (result == -2) {
        s.notice = "请先停止寻路";
    } else if (result == 0) {
        s.notice = "已经在这里";
    } else if (result < 0) {
        s.route.clear();
        s.target.clear();
        s.notice = "没有这条路";
    } else {
        const auto& names = walk_.Path().RouteNames();
        s.route.assign(names.begin(), names.begin() + std::min<std::size_t>(names.size(), 512));
        s.target = name.substr(0, 63);
        // The local map may not reach the whole route. The selection is made afresh, and the first
        // route room that is on the map but not shown switches to the whole map at its default
        // zoom.
        if (s.view == 0) {
            SelectShownNodes();
            const WebMap& m = walk_.Map();
            for (const std::string& r : s.route) {
                const int node = m.FindMapNode(r);
                if (node >= 0 && !s.shownFlag[node]) {
                    s.view = 1;
                    s.zoom = 1;
                    s.panX = s.panY = 0;
                    break;
                }
            }
        }
        // Makes paintEvent offer the confirm row; the walk starts only when that is clicked.
        s.chosen = true;
        s.steps = result;
    }
    update();
}

// Fills shown with node indices and shownFlag with one entry per node of the map, so callers may
// index the flags by any valid node. The whole map takes every node. The local map spreads
// breadth-first from the current room, and is empty when that room is not on the map.
void MapWnd::SelectShownNodes()
{
    ViewState& s = State();
    const WebMap& m = walk_.Map();
    s.shown.clear();
    s.shownFlag.assign(m.Count(), 0);
    if (m.Count() == 0)
        return;
    if (s.view == 1) {
        for (int i = 0; i < m.Count(); ++i)
            s.shown.push_back(i), s.shownFlag[i] = 1;
        return;
    }
    const int start = walk_.CurrentMapNode();
    if (start < 0)
        return;
    std::vector<std::string> prefixes;
    auto addPrefix = [&](const char* name) {
        const std::string p = Prefix(name);
        if (!p.empty() && prefixes.size() < 12 && std::find(prefixes.begin(), prefixes.end(), p) == prefixes.end())
            prefixes.push_back(p);
    };
    // The spread keeps to rooms that share a prefix with the current room or a direct neighbour.
    // With "AB1" next to "AC1", "AB2" qualifies but "AD1" does not, nor is anything reached
    // through it.
    addPrefix(m.Node(start).name);
    for (int k = 0; k < m.Node(start).neighbourCount; ++k)
        if (m.Node(start).neighbourIndices[k] >= 0)
            addPrefix(m.Node(m.Node(start).neighbourIndices[k]).name);
    std::vector<char> queued(m.Count(), 0);
    std::deque<std::pair<int, int>> queue{{start, 0}};
    queued[start] = 1;
    // Breadth-first order means that when 400 rooms are full, those fewest steps away have been
    // kept.
    while (!queue.empty() && s.shown.size() < 400) {
        // Copied, not referenced, because pop_front destroys the element.
        const auto [node, depth] = queue.front();
        queue.pop_front();
        s.shown.push_back(node);
        s.shownFlag[node] = 1;
        // Rooms 20 steps out are shown but not searched further.
        if (depth >= 20)
            continue;
        for (int k = 0; k < m.Node(node).neighbourCount; ++k) {
            const int next = m.Node(node).neighbourIndices[k];
            if (next < 0 || queued[next] || queue.size() >= 2048 || m.MapNodesFar(node, next))
                continue;
            if (!prefixes.empty() &&
                std::find(prefixes.begin(), prefixes.end(), Prefix(m.Node(next).name)) == prefixes.end())
                continue;
            // Marked on entering the queue, not on leaving it, so a room reached from two sides is
            // listed once.
            queued[next] = 1;
            queue.emplace_back(next, depth + 1);
        }
    }
}

void MapWnd::MeasureShownNodes()
{
    const ViewState& s = State();
    const WebMap& m = walk_.Map();
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (int i : s.shown) {
        const MapNode& n = m.Node(i);
        minX = first ? n.x : std::min(minX, n.x);
        maxX = first ? n.x : std::max(maxX, n.x);
        minY = first ? n.y : std::min(minY, n.y);
        maxY = first ? n.y : std::max(maxY, n.y);
        first = false;
    }
    // A lone room or a straight row has no extent in some direction; the minimum keeps
    // ProjectMapNode from dividing by zero.
    float spanX = std::max(maxX - minX, 0.02f), spanY = std::max(maxY - minY, 0.02f);
    // Adds 8 percent on each side, so rooms from 0 to 1 get bounds from -0.08 to 1.08. The corner
    // moves first, while the span is still the unwidened one.
    minX -= 0.08f * spanX;
    minY -= 0.08f * spanY;
    spanX *= 1.16f;
    spanY *= 1.16f;
    bounds_ = {minX, minY, spanX < 0.0001f ? 1 : spanX, spanY < 0.0001f ? 1 : spanY};
}

// Fits the bounds to the rectangle, then zooms about its centre, then pans. In a rectangle from 0
// to 200, a room at three quarters lies at 150; zoom 2 and pan 10 put it at 100 + 50 * 2 + 10 =
// 210. It needs the bounds measured for the current selection, but also takes nodes outside it.
QPoint MapWnd::ProjectMapNode(int node, const QRect& c) const
{
    const ViewState& s = State();
    const WebMap& m = walk_.Map();
    const auto [minX, minY, spanX, spanY] = bounds_;
    const float left = c.left(), top = c.top(), right = c.left() + c.width(), bottom = c.top() + c.height();
    const float cx = (left + right) / 2, cy = (top + bottom) / 2;
    const float px = left + (m.Node(node).x - minX) / spanX * (right - left);
    const float py = top + (m.Node(node).y - minY) / spanY * (bottom - top);
    return QPoint(static_cast<int>(cx + (px - cx) * s.zoom + s.panX), static_cast<int>(cy + (py - cy) * s.zoom + s.panY));
}

void MapWnd::Zoom(float factor)
{
    ViewState& s = State();
    const float old = s.zoom;
    s.zoom = std::clamp(old * factor, 0.55f, 8.0f);
    if (old > 0.01f) {
        // Pan is in screen pixels, so it scales by the ratio left after clamping, which keeps the
        // centre of the view in place. From zoom 6, a factor of 1.4 is held at 8, and a pan of 30
        // becomes 40.
        s.panX *= s.zoom / old;
        s.panY *= s.zoom / old;
    }
}

const QStaticText& MapWnd::Label(int node, const QFontMetrics& fm)
{
    // Names never change while the program runs: converted and measured once.
    if (labels_.size() != static_cast<std::size_t>(walk_.Map().Count())) {
        labels_.assign(walk_.Map().Count(), QStaticText());
        // A width of -1 marks a label not yet prepared.
        labelWidths_.assign(walk_.Map().Count(), -1);
    }
    if (labelWidths_[node] < 0) {
        const QString name = T(walk_.Map().Node(node).name);
        labels_[node].setText(name);
        // Plain text, so a name containing markup characters is drawn as it stands.
        labels_[node].setTextFormat(Qt::PlainText);
        labels_[node].prepare(QTransform(), font_);
        labelWidths_[node] = fm.horizontalAdvance(name);
    }
    return labels_[node];
}

// Rebuilds the selection, the layout and the click rectangles on each paint. The rectangles are
// reset before the early returns, so on an empty map no old label or confirm button can be hit.
void MapWnd::paintEvent(QPaintEvent*)
{
    using namespace MapColours;
    ViewState& s = State();
    const WebMap& m = walk_.Map();
    const bool walking = walk_.Path().AutoPathIsActive();
    const int W = width(), H = height();
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    p.setFont(font_);
    p.setPen(kFrame);
    p.drawRect(1, 1, W - 2, H - 2);
    const QFontMetrics fm(font_);
    auto text = [&](int x, int y, const QColor& colour, const std::string& gbk) {
        p.setPen(colour);
        p.drawText(QPoint(x, y + fm.ascent()), T(gbk));
    };

    // The order of these four must match the commands array in Click. The stop button's rectangle
    // is null while no walk runs, and Click passes over it.
    s.header[0] = QRect(QPoint(12, 8), QPoint(84, 26));
    s.header[1] = QRect(QPoint(92, 8), QPoint(148, 26));
    s.header[2] = walking ? QRect(QPoint(156, 8), QPoint(228, 26)) : QRect();
    s.header[3] = QRect(QPoint(W - 52, 8), QPoint(W - 12, 26));
    text(12, 8, s.view == 0 ? kHighlight : kPlainText, "场景地图");
    text(92, 8, s.view == 1 ? kHighlight : kPlainText, "全地图");
    if (walking)
        text(156, 8, kPlainText, "停止寻路");
    text(W - 52, 8, kPlainText, "关闭");

    const int right = std::max(W - 12, 32);
    // The confirm row takes 26 more pixels from the bottom. The lower limits keep the content area
    // from vanishing in a very small window.
    const int bottom = std::max(s.chosen ? H - 36 : H - 10, 72);
    const QRect content(QPoint(12, 52), QPoint(right, bottom));
    s.labels.clear();
    s.ok = s.cancel = QRect();
    s.zoomIn = QRect(QPoint(W - 36, 60), QPoint(W - 10, 86));
    s.zoomOut = QRect(QPoint(W - 36, 90), QPoint(W - 10, 116));

    if (m.Count() == 0) {
        text(12, 52, kHighlight, "webmap.json");
        return;
    }
    // Selecting, measuring and projecting must run in this order, each using the result of the one
    // before.
    SelectShownNodes();
    if (s.shown.empty()) {
        text(12, 52, kHighlight, walk_.CurrentRoomKey());
        text(12, 74, kHighlight, "点选地点，确定后出发");
        return;
    }
    MeasureShownNodes();
    // Indexed by node, but filled only for shown rooms; others are projected when needed.
    std::vector<QPoint> at(m.Count());
    for (int i : s.shown)
        at[i] = ProjectMapNode(i, content);

    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(kEdge, 1));
    std::vector<QLine> edges;
    for (int i : s.shown)
        for (int k = 0; k < m.Node(i).neighbourCount; ++k) {
            const int j = m.Node(i).neighbourIndices[k];
            if (j >= 0 && j != i && s.shownFlag[j] && !m.MapNodesFar(i, j))
                edges.emplace_back(at[i], at[j]);
        }
    p.drawLines(edges.data(), static_cast<int>(edges.size()));
    std::vector<char> onRoute(m.Count(), 0);
    if (s.route.size() >= 2) {
        p.setPen(QPen(kHighlight, 2));
        for (std::size_t r = 0; r + 1 < s.route.size(); ++r) {
            // A route room missing from the map leaves a gap in the line, while one that is merely
            // not shown is still joined up.
            const int a = m.FindMapNode(s.route[r]), b = m.FindMapNode(s.route[r + 1]);
            if (a >= 0 && b >= 0)
                p.drawLine(s.shownFlag[a] ? at[a] : ProjectMapNode(a, content),
                           s.shownFlag[b] ? at[b] : ProjectMapNode(b, content));
        }
    }
    for (const std::string& r : s.route)
        if (int node = m.FindMapNode(r); node >= 0)
            onRoute[node] = 1;

    const int current = walk_.CurrentMapNode();
    const int target = m.FindMapNode(s.target);
    // Thins out the labels of the whole map with a grid of 64 by 16 pixel cells, one label each.
    // In an area of 640 by 320 there are 10 columns and 10 * (20 + 2) = 220 cells; a room 130
    // right and 40 down falls in row 2, column 2, cell 22.
    const int columns = std::max(1, content.width() / 64);
    const int cells = std::clamp(columns * (content.height() / 16 + 2), 8, 8000);
    std::vector<char> taken(cells, 0);
    for (int i : s.shown) {
        const QPoint pt = at[i];
        // The current room, the target and route rooms skip the grid, so they are not crowded out.
        if (s.view == 1 && i != current && !onRoute[i] && i != target) {
            const int cell = ((pt.y() - content.top()) / 16) * columns + (pt.x() - content.left()) / 64;
            if (cell < 0 || cell >= cells || taken[cell])
                continue;
            taken[cell] = 1;
        }
        const QColor colour = i == current ? kHighlight : i == target ? kTarget : onRoute[i] ? kRouteRoom : kOtherRoom;
        const QStaticText& label = Label(i, fm);
        const int w = labelWidths_[i], h = fm.height();
        // The current room's name stands to the right, clear of the ring drawn around its point;
        // the others are centred.
        const int left = i == current ? pt.x() + 12 : pt.x() - w / 2;
        const int top = pt.y() - h / 2;
        // Keeps labels off the title and status rows above.
        if (top < content.top())
            continue;
        p.setPen(colour);
        p.drawStaticText(QPoint(left, top), label);
        // Stored in drawing order, which Click relies on to find the topmost label.
        if (s.labels.size() < 2048)
            s.labels.push_back({i, QRect(QPoint(left, top), QPoint(left + w + 2, top + h))});
    }
    // Drawn after all labels, with the name repeated at the same place, so that neighbours cannot
    // cover the player's position.
    if (current >= 0 && s.shownFlag[current]) {
        const QPoint pt = ProjectMapNode(current, content);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(kHighlight, 2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRect(QPoint(pt.x() - 6, pt.y() - 6), QPoint(pt.x() + 7, pt.y() + 7)));
        p.setPen(Qt::NoPen);
        p.setBrush(kHighlight);
        p.drawEllipse(pt, 2, 2);
        p.setBrush(Qt::NoBrush);
        p.setRenderHint(QPainter::Antialiasing, false);
        p.setPen(kHighlight);
        p.drawText(QPoint(pt.x() + 12, pt.y() - fm.height() / 2 + fm.ascent()), T(m.Node(current).name));
    }

    std::string message;
    // A notice outranks the chosen route, which outranks walking progress. PreviewRoute clears the
    // old notice, so it does not mask a new choice.
    if (!s.notice.empty())
        message = s.notice;
    else if (s.chosen)
        message = Format("已选「%s」共 %d 间", s.target, s.steps);
    else if (walking)
        message = walk_.Path().RouteProgressText();
    else
        message = "点选地点，确定后出发";
    char status[320];
    std::snprintf(status, sizeof status, "%s · %d 间 · %s", s.view == 1 ? "全地图" : "场景地图",
                  static_cast<int>(s.shown.size()), message.c_str());
    text(12, 30, kPlainText, status);

    if (s.chosen) {
        text(12, H - 24, kHighlight, Format("前往「%s」共 %d 间", s.target, s.steps));
        // Set only while a route is chosen; otherwise both buttons keep the null rectangles from
        // above.
        s.ok = QRect(QPoint(W - 96, H - 28), QPoint(W - 56, H - 8));
        s.cancel = QRect(QPoint(W - 52, H - 28), QPoint(W - 12, H - 8));
        text(W - 96, H - 24, kHighlight, "确定");
        text(W - 52, H - 24, kPlainText, "取消");
    }
    // Each button is a magnifier with a bar in the lens; zoomIn gets a second bar to make a plus.
    for (const QRect* r : {&s.zoomIn, &s.zoomOut}) {
        const QPoint c = r->center();
        p.setPen(QPen(kHighlight, 1));
        p.setBrush(kZoomFill);
        p.drawEllipse(QRect(QPoint(c.x() - 9, c.y() - 9), QPoint(c.x() + 7, c.y() + 7)));
        p.drawLine(c.x() + 4, c.y() + 4, c.x() + 10, c.y() + 10);
        p.drawLine(c.x() - 5, c.y() - 1, c.x() + 3, c.y() - 1);
        if (r == &s.zoomIn)
            p.drawLine(c.x() - 1, c.y() - 5, c.x() - 1, c.y() + 3);
    }
}

void MapWnd::mousePressEvent(QMouseEvent* event)
{
    ViewState& s = State();
    s.pressAt = event->position().toPoint();
    s.pressed = true;
    s.moved = false;
    // Dragging is measured from the pan at the press, so rounding does not add up over many move
    // events.
    s.pressPanX = s.panX;
    s.pressPanY = s.panY;
}

void MapWnd::mouseMoveEvent(QMouseEvent* event)
{
    ViewState& s = State();
    if (!s.pressed)
        return;
    const QPoint d = event->position().toPoint() - s.pressAt;
    // More than 4 pixels makes it a drag: 3 and 3 give 18 and count, 4 and 0 give 16 and do not.
    // Once set, moved stays set until release, even if the pointer returns.
    if (d.x() * d.x() + d.y() * d.y() > 16)
        s.moved = true;
    if (s.moved) {
        s.panX = s.pressPanX + d.x();
        s.panY = s.pressPanY + d.y();
        update();
    }
}

void MapWnd::mouseReleaseEvent(QMouseEvent* event)
{
    ViewState& s = State();
    const bool drag = s.moved;
    // Reset before Click, which may close the window while this state lives on.
    s.pressed = s.moved = false;
    if (!drag)
        Click(event->position().toPoint());
}

void MapWnd::RunCommand(int id)
{
    ViewState& s = State();
    switch (id) {
    case kSceneMap:
    case kWholeMap:
        s.view = id == kWholeMap ? 1 : 0;
        // The two views have different bounds, so the old zoom and pan would point somewhere else.
        s.zoom = 1;
        s.panX = s.panY = 0;
        update();
        break;
    case kStopWalking:
        s.route.clear();
        s.target.clear();
        if (walk_.Path().AutoPathIsActive())
            walk_.Path().AutoPathCancel(true);
        update();
        break;
    case kClose:
        // A further tick would call Place, which hides the panes and shows the window again.
        timer_.stop();
        ShowPanes();
        hide();
        // Deletion waits for the event loop, so a handler of this window that is still running can
        // finish.
        deleteLater();
        // Cleared at once, so the map counts as closed and may be opened anew before the deletion
        // happens.
        theMapWnd = nullptr;
        break;
    default:
        break;
    }
}

// Tests header, confirm row and zoom buttons before labels, so a label lying under a button does
// not take its click.
void MapWnd::Click(QPoint at)
{
    ViewState& s = State();
    const int commands[] = {kSceneMap, kWholeMap, kStopWalking, kClose};
    for (int i = 0; i < 4; ++i)
        if (!s.header[i].isNull() && s.header[i].contains(at)) {
            RunCommand(commands[i]);
            return;
        }
    if (s.chosen && s.ok.contains(at)) {
        // Copied first, because the shared target is cleared before the walk starts.
        const std::string target = s.target;
        s.chosen = false;
        s.target.clear();
        s.notice.clear();
        if (!target.empty())
            walk_.Path().AutoPathStart(target);
        // Shows the route of the walk just started without waiting for the next tick.
        RefreshWalkRoute();
        walk_.Notify();
        update();
        return;
    }
    if (s.chosen && s.cancel.contains(at)) {
        s.chosen = false;
        s.route.clear();
        s.target.clear();
        s.notice.clear();
        update();
        return;
    }
    if (s.zoomIn.contains(at) || s.zoomOut.contains(at)) {
        // The second factor is 1 / 1.4, so one step in and one step out cancel unless a limit was
        // reached.
        Zoom(s.zoomIn.contains(at) ? 1.4f : 0.71428573f);
        update();
        return;
    }
    const WebMap& m = walk_.Map();
    // Backwards, so where labels overlap the one drawn last, on top, wins.
    for (auto it = s.labels.rbegin(); it != s.labels.rend(); ++it)
        if (it->rect.contains(at)) {
            PreviewRoute(m.Node(it->node).name);
            return;
        }
    // A near miss takes the closest label centre within 22 pixels, 484 being 22 squared: offsets
    // 20 and 9 give 481 and count, 20 and 10 give 500 and do not.
    int best = -1, bestDistance = 484;
    for (const auto& l : s.labels) {
        const QPoint d = l.rect.center() - at;
        const int distance = d.x() * d.x() + d.y() * d.y();
        if (distance < bestDistance)
            best = l.node, bestDistance = distance;
    }
    if (best >= 0)
        PreviewRoute(m.Node(best).name);
}

}  // namespace kestrin
