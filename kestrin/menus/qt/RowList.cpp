/*
 * Fills a list widget from PageRows rows and reads them back, converting text and keys from GBK on
 * the way in and to GBK on the way out. Every item carries its item value and key in two user
 * roles, so a selection is read from the item itself and not from a row number. SetRows refills
 * the list, Selected is the one reader of the selection, and SelectRowObject builds on it to hand
 * the value to the session.
 */
#include "kestrin/menus/qt/RowList.h"

#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/session/game/GameSession.h"
#include "platform/text/qt/QtText.h"

#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>

namespace kestrin {
using namespace ::platform;

namespace {
constexpr int kItemRole = Qt::UserRole;
constexpr int kKeyRole = Qt::UserRole + 1;
}  // namespace

RowList::RowList(QWidget* parent) : QListWidget(parent)
{
    setFocusPolicy(Qt::NoFocus);
}

void RowList::SetRows(const PageRows::Rows& rows, bool keepPlace)
{
    int32_t selected = 0;
    const bool had = keepPlace && Selected(&selected);
    const int top = verticalScrollBar()->value();
    setUpdatesEnabled(false);
    // Clearing and reselecting would emit selection signals halfway through the refill, and a
    // handler wired to them would take these for a choice by the user.
    blockSignals(true);
    clear();
    for (const PageRows::Row& r : rows) {
        auto* item = new QListWidgetItem(QtText::FromGbk(r.text), this);
        item->setData(kItemRole, r.item);
        item->setData(kKeyRole, QtText::FromGbk(r.key));
    }
    // The old selection is found again by value, since its row may have moved. Value 0 is not
    // searched for, and of several rows with the same value the first wins.
    if (had && selected != 0)
        for (int i = 0; i < count(); ++i)
            if (this->item(i)->data(kItemRole).toInt() == selected) {
                setCurrentRow(i);
                break;
            }
    blockSignals(false);
    // The new list may be shorter: a top of 12 with a new maximum of 5 ends at 5.
    if (keepPlace && count() > 0)
        verticalScrollBar()->setValue(std::clamp(top, 0, verticalScrollBar()->maximum()));
    setUpdatesEnabled(true);
}

bool RowList::Selected(int32_t* item, std::string* key) const
{
    const QListWidgetItem* i = currentItem();
    // In Qt the current item can be unselected, so being current is not enough.
    if (!i || !i->isSelected())
        return false;
    *item = i->data(kItemRole).toInt();
    if (key)
        *key = QtText::ToGbk(i->data(kKeyRole).toString());
    return true;
}

std::vector<std::string> RowList::Texts() const
{
    std::vector<std::string> out;
    for (int i = 0; i < count(); ++i)
        out.push_back(QtText::ToGbk(item(i)->text()));
    return out;
}

void RowList::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first, so the callback sees the selection this click left behind.
    QListWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && onLeftRelease)
        onLeftRelease();
}

void RowList::SelectRowObject(PageHost& host) const
{
    GameSession& session = host.Session();
    if (!session.Player())
        return;
    int32_t item = 0;
    if (!Selected(&item)) {
        host.ShowPopup(false, false);
        return;
    }
    if (item != 0)
        session.SelectObject(item == -1 ? 0 : item);
}

}  // namespace kestrin
