/*
 * Draws a menu of command rows (mode_ 1) or a titled text (mode_ 0) and turns mouse clicks into
 * session commands. A caller fills it with Clear, SetTitle and AddItem or with SetText, sizes it
 * from MakeFont and CalcSize, then calls ApplyStyle and MarkShown. Painting, hit testing and
 * RowCenter share the same row arithmetic and must change together. A press and its release both
 * lead to Click, and guard_ keeps the pair from acting twice.
 */
#include "kestrin/menus/qt/PopupMenuDlg.h"

#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/view/DebugTrace.h"
#include "platform/text/qt/QtText.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <chrono>

namespace kestrin {
using namespace ::platform;

PopupMenuDlg::PopupMenuDlg(PageHost& host, QWidget* parent) : QWidget(parent), host_(host), session_(host.Session())
{
    setObjectName("popupMenu");
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events arrive only while a button is held, and rows would not light
    // up under the pointer.
    setMouseTracking(true);
    font_.setPixelSize(12);
    // The size has to be set before ApplyStyle, which reads width().
    resize(134, 48);
    ApplyStyle();
    hide();
    move(-32000, -32000);
}

int64_t PopupMenuDlg::Now() const
{
    if (clock)
        return clock();
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

void PopupMenuDlg::SetTitle(const std::string& title)
{
    title_ = title;
    mode_ = 1;
    update();
}

void PopupMenuDlg::SetText(const std::string& title, const std::string& body)
{
    // items_ is left alone, so the menu's rows are still there when the text is dismissed.
    title_ = title;
    body_ = body;
    mode_ = 0;
    update();
}

void PopupMenuDlg::AddItem(const std::string& label, const std::string& command, int32_t data)
{
    items_.push_back({label, command, data});
    // Paging starts with the eighth item, the first that does not fit on a page of seven.
    if (items_.size() >= kRows + 1)
        paging_ = true;
}

void PopupMenuDlg::Clear()
{
    items_.clear();
    firstItem_ = 0;
    hovered_ = 0;
    paging_ = false;
}

void PopupMenuDlg::MakeFont(int height)
{
    // A height of 12 gives lines of 18; less than 10 is raised to 10.
    const int h = std::max(height, 10);
    titleHeight_ = h;
    lineHeight_ = h + 6;
    font_ = QFont(QStringLiteral("SimSun"));
    font_.setStyleHint(QFont::SansSerif);
    font_.setPixelSize(h);
    font_.setWeight(QFont::Normal);
}

void PopupMenuDlg::CalcSize(int* width, int* height) const
{
    const int L = LineHeight();
    const int T = TitleHeight();
    const int VW = theDisplayState.viewWidth;
    int M = 420;
    // The width limit is 55% of the view, at least 320, but 16 short of the view. A view of 800
    // gives 440; one of 300 gives 284.
    if (VW > 80)
        M = std::min(std::max(MulDiv(VW, 55, 100), 320), VW - 16);
    const QFontMetrics fm(font_);
    int w = 0;
    // The height allows for seven rows however many items there are: with T = 12 and L = 18 it is
    // 12 + 126 + 32 = 170.
    int h = T + kRows * L + 32;
    if (mode_ == 1) {
        const int t = fm.horizontalAdvance(QtText::FromGbk(title_));
        int f = 0;
        for (const PopupItem& i : items_)
            f = std::max(f, fm.horizontalAdvance(QtText::FromGbk(i.label)));
        // With no labels to measure, the width comes from the title height alone. The 90 added to
        // the title's width below leaves space beside it for the page button.
        w = f > 0 ? f + 54 : 14 * T + 72;
        w = std::max({w, t + 90, 260});
        h = std::max(h, 164);
    } else {
        w = std::max(10 * T + 180, 300);
        h = std::max(h, 180);
    }
    *width = std::min(w, M);
    *height = h;
}

// Places the page button from the current width and title height, so it must run again after
// either changes. A width of 134 with a title height of 12 puts it at x 64 to 127 and y 4 to 23.
void PopupMenuDlg::ApplyStyle()
{
    const int w = width();
    const int a = titleHeight_ >= 12 ? titleHeight_ + 8 : 20;
    const int r = w >= 76 ? w - 6 : 70;
    pageRow_ = QRect(QPoint(r - 64, 4), QPoint(r - 1, a + 4 - 1));
}

void PopupMenuDlg::MarkShown()
{
    shownTime_ = Now();
}

// Returns a row from 1 to 7 on the current page, or 0 for no row, including the blank space after
// the last item. With T = 12 and L = 18 the first row covers y 28 to 49, as it reaches 4 pixels
// higher than the others, and the second 50 to 67.
int PopupMenuDlg::HitTestRow(int x, int y)
{
    const int w = width();
    if (w < 20)
        return 0;
    const int L = LineHeight();
    const int T = TitleHeight();
    for (int i = 0; i < kRows && firstItem_ + i < static_cast<int>(items_.size()); ++i) {
        const int top = T + 20 + i * L - (i == 0 ? 4 : 0);
        const int bottom = T + 20 + (i + 1) * L;
        if (x >= 0 && x < w && y >= top && y < bottom)
            return i + 1;
    }
    return 0;
}

QPoint PopupMenuDlg::RowCenter(int row) const
{
    return QPoint(width() / 2, TitleHeight() + 20 + (row - 1) * LineHeight() + LineHeight() / 2);
}

void PopupMenuDlg::NextPage()
{
    // Wraps to the start after the last page: with 10 items firstItem_ goes 0, 7, 0.
    firstItem_ += kRows;
    if (firstItem_ >= static_cast<int>(items_.size()))
        firstItem_ = 0;
    update();
}

void PopupMenuDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(font_);
    const int w = width();
    const int h = height();
    const int L = LineHeight();
    const int T = TitleHeight();
    p.setPen(Qt::black);
    p.setBrush(QColor(191, 191, 191));
    p.drawRect(0, 0, w - 1, h - 1);
    int titleRight = w - 80;
    // The page row stays while a text shows over a long menu.
    const bool pageRow = paging_;
    if (pageRow)
        titleRight = std::min(titleRight, pageRow_.left() - 4);
    p.setPen(QColor(0, 128, 128));
    p.drawText(QRect(QPoint(8, 10), QPoint(titleRight - 1, T + 12 - 1)), Qt::AlignHCenter | Qt::AlignTop, QtText::FromGbk(title_));
    if (pageRow) {
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(pageRow_);
        p.setPen(QColor(128, 0, 0));
        p.drawText(pageRow_.adjusted(0, 2, 0, 0), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("翻页"));
    }
    if (mode_ == 0) {
        p.setPen(QColor(0, 128, 128));
        p.drawText(QRect(QPoint(14, T + 32), QPoint(w - 14 - 1, h - 14 - 1)), Qt::TextWordWrap | Qt::AlignLeft | Qt::AlignTop,
                   QtText::FromGbk(body_));
        return;
    }
    for (int i = 0; i < kRows; ++i) {
        const int index = firstItem_ + i;
        if (index >= static_cast<int>(items_.size()))
            break;
        // The same offset and line pitch as in HitTestRow, drawn slightly inset, so the red row is
        // the one a click would take.
        const QRect row(QPoint(24, T + 20 + i * L + 3), QPoint(w - 14 - 1, T + 20 + (i + 1) * L - 1));
        p.setPen(hovered_ == i + 1 ? QColor(255, 0, 0) : QColor(0, 0, 255));
        p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QtText::FromGbk(items_[index].label));
    }
}

void PopupMenuDlg::mouseMoveEvent(QMouseEvent* event)
{
    if (mode_ != 1)
        return;
    const int row = HitTestRow(event->position().toPoint().x(), event->position().toPoint().y());
    if (row != hovered_) {
        hovered_ = row;
        update();
    }
}

void PopupMenuDlg::mousePressEvent(QMouseEvent* event)
{
    // If the release that ends a guard never arrives, presses are ignored for 250 ms after the
    // click and then act again.
    if (event->button() != Qt::LeftButton)
        return;
    // One physical click acts once: on the press, the release then only ends the guard.
    if (guard_ && Now() - guardTime_ < kClickGuardMs)
        return;
    guard_ = false;
    Click(event->position().toPoint().x(), event->position().toPoint().y());
}

void PopupMenuDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton) {
        // A right release within 400 ms of MarkShown is dropped, so a click made while the panel
        // was appearing does not step back at once.
        if (Now() - shownTime_ < kRightClickGuardMs)
            return;
        host_.MenuBack();
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    // A release reaches Click only if the press raised no guard, for instance when the button went
    // down on a blank spot and came up over a row.
    if (guard_) {
        guard_ = false;
        update();
        return;
    }
    Click(event->position().toPoint().x(), event->position().toPoint().y());
}

void PopupMenuDlg::Click(int x, int y)
{
    if (!session_.Player())
        return;
    if (mode_ == 0) {
        // The guard is raised before ShowMenu because that brings the menu back under the pointer,
        // where the release of this same click could otherwise pick a row.
        guard_ = true;
        guardTime_ = Now();
        session_.ShowMenu(1);
        return;
    }
    hovered_ = HitTestRow(x, y);
    if (hovered_ > 0) {
        guard_ = true;
        guardTime_ = Now();
        update();
        // Copied, because MenuBack can refill items_ and a reference would then dangle. On the
        // second page row 2 is index 7 + 2 - 1 = 8.
        const PopupItem item = items_[static_cast<std::size_t>(firstItem_ + hovered_ - 1)];
        // 79 bytes still pass and 80 are refused. The guard is already up, so the release does not
        // try again.
        if (item.command.size() > kCommandMax) {
            // Cutting it would send another command than the row says.
            DebugTrace("pop-up command refused, %zu bytes: %.40s", item.command.size(), item.command.c_str());
            return;
        }
        // An empty command marks a row that just goes back one level.
        if (item.command.empty()) {
            host_.MenuBack();
            return;
        }
        // Nonzero data steps the menu back first and then sends the command, so whatever the
        // command brings up is not undone by the step.
        if (item.data != 0)
            host_.MenuBack();
        session_.SendCommand(item.command.c_str());
    } else if (pageRow_.contains(x, y)) {
        guard_ = true;
        guardTime_ = Now();
        NextPage();
    } else {
        update();
    }
}

}  // namespace kestrin
