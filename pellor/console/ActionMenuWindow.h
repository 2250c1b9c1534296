#pragma once
// The window of the action menu: a frameless tool window beside the console,
// painted by hand, following the mouse, zoomed with Ctrl and the wheel.
#include "pellor/actionmenu/ActionMenuView.h"

#include <QColor>
#include <QWidget>

#include <memory>

namespace pellor {

class ActionMenu;
class ConsoleDlg;

class ActionMenuWindow : public QWidget, public ActionMenuView {
public:
    // keep: what the menu's host needs to live as long as the window.
    ActionMenuWindow(ActionMenu& menu, QWidget* owner, std::shared_ptr<void> keep = {});
    ~ActionMenuWindow() override;

    // Gives the console its action menu: the menu, this window and the glue
    // to the console's command paths and prompt.
    static void Attach(ConsoleDlg& dlg);

    // ActionMenuView
    void Layout() override;
    void Redraw() override;
    bool IsShown() const override;
    void Show() override;
    void Hide() override;

    static const QColor kTitleColor;
    static const QColor kItemColor;
    static const QColor kHoverColor;
    static const QColor kPressedColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QFont MenuFont() const;
    void SizeToItems();

    ActionMenu& menu_;
    QWidget* owner_;
    std::shared_ptr<void> keep_;
    // The row the left button went down on, drawn dark until it comes up.
    int pressedRow_ = -1;
};

}  // namespace pellor
