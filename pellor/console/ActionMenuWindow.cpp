/*
 * Shows the action menu and turns mouse, wheel and Ctrl input into calls on the ActionMenu, which
 * holds the texts, metrics and hover state that painting reads back. The menu drives the window
 * through the view methods, while the window asks it for hit tests, sizes and placement. An event
 * filter on the owner keeps the window beside it. Attach builds the objects and ties their
 * lifetimes together.
 */
#include "pellor/console/ActionMenuWindow.h"

#include "pellor/actionmenu/ActionMenu.h"
#include "pellor/console/ActionMenuConsole.h"
#include "pellor/console/ConsoleDlg.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

namespace pellor {
using namespace ::platform;

const QColor ActionMenuWindow::kTitleColor(0, 128, 128);
const QColor ActionMenuWindow::kItemColor(0, 0, 255);
const QColor ActionMenuWindow::kHoverColor(255, 0, 0);
const QColor ActionMenuWindow::kPressedColor(128, 0, 0);

ActionMenuWindow::ActionMenuWindow(ActionMenu& menu, QWidget* owner, std::shared_ptr<void> keep)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint), menu_(menu), owner_(owner), keep_(std::move(keep))
{
    // Without tracking, Qt reports moves only while a button is held, and the hover colour would
    // not follow the mouse.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    // Showing the menu must not take the keyboard from the console; only a click gives it focus.
    setAttribute(Qt::WA_ShowWithoutActivating);
    if (owner_)
        owner_->installEventFilter(this);
}

ActionMenuWindow::~ActionMenuWindow()
{
    if (owner_)
        owner_->removeEventFilter(this);
}

void ActionMenuWindow::Attach(ConsoleDlg& dlg)
{
    // One glue object serves as both host and prompt. The menu is given it by dereference, so the
    // window holds the shared pointer that keeps it alive after Attach returns.
    auto glue = std::make_shared<ActionMenuConsole>(dlg);
    auto menu = std::make_shared<ActionMenu>(
            ActionMenu::World{dlg.TargetId, dlg.InFight, dlg.SceneRecord, dlg.Scene, dlg.Player}, *glue, *glue);
    menu->SetView(std::make_unique<ActionMenuWindow>(*menu, &dlg, glue));
    dlg.ActionPopup = menu;
    dlg.MenuHooks = menu.get();
}

QFont ActionMenuWindow::MenuFont() const
{
    QFont font = CjkFonts::Monospace(9);
    // The pixel size replaces the 9 points asked for above. A full-width character is one em wide,
    // so a FontWidth of 8 gives 16 pixels, two columns for each such character.
    font.setPixelSize(2 * menu_.FontWidth);
    font.setWeight(QFont::Normal);
    return font;
}

void ActionMenuWindow::Layout()
{
    // With left 100 and width 800 the right edge passed is 900, where QRect::right() would give
    // 899. Without an owner all three values are 0.
    const QRect owner = owner_ ? owner_->frameGeometry() : QRect();
    // Windows' rectangles end one past the last pixel.
    const ActionMenu::Rect r = menu_.PlaceBeside(owner.left(), owner.top(), owner.left() + owner.width());
    setGeometry(r.x, r.y, r.width, r.height);
    update();
}

void ActionMenuWindow::SizeToItems()
{
    resize(menu_.Width(), menu_.Height());
}

void ActionMenuWindow::Redraw()
{
    // A visible window is painted before this returns, while update only queues a paint.
    if (isVisible())
        repaint();
    else
        update();
}

bool ActionMenuWindow::IsShown() const
{
    return isVisible();
}

void ActionMenuWindow::Show()
{
    show();
}

void ActionMenuWindow::Hide()
{
    hide();
}

void ActionMenuWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(MenuFont());
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::white);
    // A one-pixel outline reaches one pixel beyond the rectangle's size, so it is shrunk to keep
    // the right and bottom edges inside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));

    const int z = menu_.ZoomStep;
    const int flags = Qt::AlignLeft | Qt::AlignTop;
    painter.setPen(kTitleColor);
    painter.drawText(QRect(QPoint(2 * z + 40, 10), rect().bottomRight()), flags, QtText::FromGbk(menu_.MenuTitle));
    for (int i = 0; i < static_cast<int>(menu_.ItemTexts.size()); ++i) {
        // The pressed colour wins over the hover colour; a pressedRow_ of -1 equals no row.
        const QColor colour = i == pressedRow_ ? kPressedColor : i == menu_.HoverIndex ? kHoverColor : kItemColor;
        painter.setPen(colour);
        painter.drawText(QRect(QPoint(z + 25, menu_.TopOffset + i * menu_.LineHeight), rect().bottomRight()), flags,
                         QtText::FromGbk(menu_.ItemTexts[i]));
    }
}

void ActionMenuWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    menu_.HoverIndex = menu_.HitTest(p.x(), p.y());
    // Repaints only when the row changes, so the old index must be compared before it is
    // overwritten below.
    if (menu_.HoverIndex != menu_.LastHoverIndex)
        update();
    menu_.LastHoverIndex = menu_.HoverIndex;
    QWidget::mouseMoveEvent(event);
}

void ActionMenuWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        const QPoint p = event->position().toPoint();
        menu_.HoverIndex = menu_.HitTest(p.x(), p.y());
        pressedRow_ = menu_.HoverIndex;
        menu_.ButtonPressed = true;
        update();
    }
    QWidget::mousePressEvent(event);
}

void ActionMenuWindow::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (event->button() == Qt::LeftButton) {
        menu_.HoverIndex = menu_.HitTest(p.x(), p.y());
        // The row under the release is the one that runs: pressing on row 1 and letting go on row
        // 3 runs row 3, and letting go outside the rows runs nothing.
        const bool run = menu_.HoverIndex != -1 && menu_.ButtonPressed;
        pressedRow_ = -1;
        menu_.ButtonPressed = false;
        update();
        // The pressed state is cleared first, so whatever the item does begins with the button up.
        if (run)
            menu_.RunItem(menu_.HoverIndex);
    } else if (event->button() == Qt::RightButton) {
        // The right button steps back from a submenu to the target's menu, and from there closes
        // the window.
        if (menu_.SubmenuOpen())
            menu_.BuildForTarget();
        else
            hide();
    }
    QWidget::mouseReleaseEvent(event);
}

void ActionMenuWindow::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        menu_.CtrlDown = true;
    QWidget::keyPressEvent(event);
}

void ActionMenuWindow::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Control)
        menu_.CtrlDown = false;
    QWidget::keyReleaseEvent(event);
}

void ActionMenuWindow::wheelEvent(QWheelEvent* event)
{
    const bool forward = event->angleDelta().y() > 0;
    // The window seldom holds the keyboard, so the wheel's own modifiers count too.
    if (menu_.CtrlDown || (event->modifiers() & Qt::ControlModifier)) {
        // Zoom comes first because Layout takes its rectangle from the menu's new measures.
        menu_.Zoom(forward);
        Layout();
        Redraw();
    } else {
        // A forward turn moves the window up, say from y 300 to 280. The shift lasts until the
        // next Layout, which places it beside the owner again.
        move(x(), y() + (forward ? -20 : 20));
        SizeToItems();
    }
    event->accept();
}

bool ActionMenuWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == owner_) {
        // Minimising the owner hides the menu, and restoring it does not show the menu again from
        // here. The owner still receives the event through the base call.
        if (event->type() == QEvent::Move)
            Layout();
        else if (event->type() == QEvent::WindowStateChange && owner_->isMinimized())
            hide();
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace pellor
