#pragma once
// A list box whose rows carry the item value and key of their PageRows row.
#include "kestrin/menus/PageRows.h"

#include <QListWidget>

#include <functional>

namespace kestrin {

class PageHost;

class RowList : public QListWidget {
public:
    explicit RowList(QWidget* parent = nullptr);
    // Refills the rows; keepPlace holds the selected item value and the top row.
    void SetRows(const PageRows::Rows& rows, bool keepPlace);
    // The selected row's item value and key; false with no row selected.
    bool Selected(int32_t* item, std::string* key = nullptr) const;
    std::vector<std::string> Texts() const;
    // A selection change on an object list: the row's object becomes the
    // selection (-1 clears it, 0 does nothing); no row hides the pop-up panel.
    void SelectRowObject(PageHost& host) const;
    // After the list's own handling of a left-button release.
    std::function<void()> onLeftRelease;

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace kestrin
