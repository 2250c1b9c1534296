/*
 * Switches one list between the player's items (mode_ 0) and the room's exits (mode_ 1). SetMode
 * is the common path for the radio buttons and for callers; FillItems and FillExits each return at
 * once in the other mode, so either may be called after a change without overwriting the shown
 * list. Selecting an item passes it on through the host, while a double click opens its menu or
 * walks through the exit.
 */
#include "kestrin/menus/qt/ItemExitDlg.h"

#include "kestrin/menus/PageRows.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/state/DisplayState.h"

#include <QRadioButton>

#include <algorithm>

namespace kestrin {

ItemExitDlg::ItemExitDlg(PageHost& host, QWidget* parent)
    : QWidget(parent), host_(host), session_(host.Session()), list_(new RowList(this)), items_(new QRadioButton(QStringLiteral("物品"), this)),
      exits_(new QRadioButton(QStringLiteral("出口"), this))
{
    setObjectName("itemsPanel");
    list_->setObjectName("itemList");
    items_->setObjectName("itemsMode");
    exits_->setObjectName("exitsMode");
    items_->setFocusPolicy(Qt::NoFocus);
    exits_->setFocusPolicy(Qt::NoFocus);
    items_->setChecked(true);
    connect(items_, &QRadioButton::clicked, this, [this] { SetMode(0); });
    connect(exits_, &QRadioButton::clicked, this, [this] { SetMode(1); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnDblClk(); });
    FillItems();
}

void ItemExitDlg::SetMode(int mode)
{
    // mode_ must change before the fill, since the fill methods test it. Checking a button from
    // code does not emit clicked, so SetMode is not entered again.
    mode_ = mode;
    (mode_ == 0 ? items_ : exits_)->setChecked(true);
    if (mode_ == 0)
        FillItems();
    else
        FillExits();
}

void ItemExitDlg::Layout()
{
    const DisplayState& d = theDisplayState;
    const bool scaled = d.displayMode == 2 || d.displayMode == 3;
    // Sizes grow with the window but do not fall below v: sw(56) is 112 at a client width of 1270
    // and stays 56 at 500.
    auto sw = [&](int v) { return scaled ? std::max(v, v * d.clientWidth / 635) : v; };
    auto sh = [&](int v) { return scaled ? std::max(v, v * d.clientHeight / 520) : v; };
    const int margin = sw(4), gap = sw(10), radioH = sh(16), top = sh(4);
    // The size hint widens a button whose caption needs more than the scaled width.
    const int w1 = std::max(sw(56), items_->sizeHint().width());
    const int w2 = std::max(sw(56), exits_->sizeHint().width());
    items_->setGeometry(margin, top, w1, radioH);
    exits_->setGeometry(margin + w1 + gap, top, w2, radioH);
    // Unscaled, 4 + 16 + 4 = 24 is raised to 30.
    const int listTop = std::max(top + radioH + margin, 30);
    list_->setGeometry(0, listTop, width(), std::max(height() - listTop, 0));
}

void ItemExitDlg::resizeEvent(QResizeEvent*)
{
    Layout();
}

void ItemExitDlg::FillItems()
{
    const Character* p = session_.Player();
    if (mode_ != 0 || !p)
        return;
    // SetRows replaces the rows, so the current row is remembered by position, not by object. If
    // the list became shorter than that, no row is restored.
    const int row = list_->currentRow();
    list_->SetRows(PageRows::ItemList(*p), false);
    if (row >= 0 && row < list_->count()) {
        // Signals are blocked so that restoring the row does not run OnSelChange and select an
        // object the player did not click.
        list_->blockSignals(true);
        list_->setCurrentRow(row);
        list_->blockSignals(false);
    }
}

void ItemExitDlg::FillExits()
{
    if (mode_ != 1)
        return;
    list_->SetRows(PageRows::ExitList(session_.CurrentRoom()), false);
}

void ItemExitDlg::GoExit()
{
    int32_t item = 0;
    std::string id;
    // An exit row's key is the direction: "north" sends "go 0 north". Rows without a key send
    // nothing.
    if (list_->Selected(&item, &id) && !id.empty())
        session_.SendCommand(("go 0 " + id).c_str());
}

void ItemExitDlg::OnSelChange()
{
    // Exit rows name no object, so selecting one has no effect until the double click.
    if (mode_ == 0)
        list_->SelectRowObject(host_);
}

void ItemExitDlg::OnDblClk()
{
    if (mode_ == 1) {
        GoExit();
        return;
    }
    int32_t item = 0;
    if (session_.Player() && list_->Selected(&item))
        host_.OpenObjectMenu();
}

}  // namespace kestrin
