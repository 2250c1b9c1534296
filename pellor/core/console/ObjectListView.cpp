/*
 * Wraps a QListWidget as a string list addressed by row index, converting GBK text on the way in
 * and reporting right-button releases through a callback.
 */
#include "pellor/core/console/ObjectListView.h"

#include "platform/text/qt/QtText.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

ObjectListView::ObjectListView(QListWidget* widget) : QObject(widget), List(widget)
{
    // Rows must stay where InsertString puts them, or the callers' indexes would go wrong.
    List->setSortingEnabled(false);
    List->viewport()->installEventFilter(this);
}

void ObjectListView::ResetContent()
{
    List->clear();
}

void ObjectListView::AddString(const std::string& text)
{
    List->addItem(QtText::FromGbk(text));
}

int ObjectListView::InsertString(int index, const std::string& text)
{
    // An index equal to the count is valid and appends.
    if (index < 0 || index > List->count())
        return -1;
    List->insertItem(index, QtText::FromGbk(text));
    return index;
}

void ObjectListView::DeleteString(int index)
{
    // takeItem gives up ownership, so the item is deleted here.
    if (index >= 0 && index < List->count())
        delete List->takeItem(index);
}

void ObjectListView::SetRedraw(bool on)
{
    List->setUpdatesEnabled(on);
}

void ObjectListView::InvalidateAll()
{
    List->viewport()->update();
}

int ObjectListView::GetCurSel() const
{
    const QList<QListWidgetItem*> selected = List->selectedItems();
    return selected.isEmpty() ? -1 : List->row(selected.first());
}

bool ObjectListView::eventFilter(QObject* watched, QEvent* event)
{
    // The release is reported but not consumed; the list still handles it.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && RightButtonUp)
        RightButtonUp();
    return QObject::eventFilter(watched, event);
}
