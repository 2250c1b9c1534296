/*
 * Applies a model's row changes to a list widget so that row n means the same in both. Text is
 * converted and flattened to one line on the way in, and an index out of range changes nothing.
 */
#include "pellor/console/ObjectListView.h"

#include "platform/text/qt/QtText.h"

#include <QEvent>
#include <QListWidget>
#include <QMouseEvent>

namespace pellor {
using namespace ::platform;

ObjectListView::ObjectListView(QListWidget* widget) : QObject(widget), list_(widget)
{
    list_->setSortingEnabled(false);
    // A list widget's mouse events arrive at its viewport, so a filter on the widget itself would
    // miss them.
    list_->viewport()->installEventFilter(this);
}

namespace {

// A list row is one line: a line break the server's text carries (a skill
// row ends in one) is not drawn as a second line.
QString RowText(const std::string& text)
{
    QString shown = QtText::FromGbk(text);
    shown.remove(QLatin1Char('\r'));
    shown.remove(QLatin1Char('\n'));
    return shown;
}

} // namespace

void ObjectListView::ResetContent()
{
    list_->clear();
}

void ObjectListView::AddString(const std::string& text)
{
    list_->addItem(RowText(text));
}

int ObjectListView::InsertString(int index, const std::string& text)
{
    // An index equal to the count is allowed and appends: with 3 rows, 3 adds a last row and 4
    // returns -1.
    if (index < 0 || index > list_->count())
        return -1;
    list_->insertItem(index, RowText(text));
    return index;
}

void ObjectListView::DeleteString(int index)
{
    // takeItem gives up ownership of the row, so it has to be deleted here.
    if (index >= 0 && index < list_->count())
        delete list_->takeItem(index);
}

void ObjectListView::SetRedraw(bool on)
{
    list_->setUpdatesEnabled(on);
}

void ObjectListView::InvalidateAll()
{
    list_->viewport()->update();
}

int ObjectListView::GetCurSel() const
{
    // Asks for the selection, as a list can have a current row that is not selected.
    const QList<QListWidgetItem*> selected = list_->selectedItems();
    return selected.isEmpty() ? -1 : list_->row(selected.first());
}

bool ObjectListView::eventFilter(QObject* watched, QEvent* event)
{
    // The callback runs before the list handles the release, and the event is then passed on, not
    // swallowed.
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton && RightButtonUp)
        RightButtonUp();
    return QObject::eventFilter(watched, event);
}

}  // namespace pellor
