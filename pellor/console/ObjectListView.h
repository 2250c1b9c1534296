#pragma once
// Shows an ObjectListBox's rows in a list widget. The widget never sorts, so
// its rows are the model's; a right-button release is handed to the owner,
// which opens its menus on it.
#include "pellor/core/model/ListControl.h"

#include <QObject>

#include <functional>

class QListWidget;

namespace pellor {

class ObjectListView : public QObject, public ListControl {
public:
    // Becomes a child of the widget and lives as long as it.
    explicit ObjectListView(QListWidget* widget);

    void ResetContent() override;
    void AddString(const std::string& text) override;
    int InsertString(int index, const std::string& text) override;
    void DeleteString(int index) override;
    void SetRedraw(bool on) override;
    void InvalidateAll() override;
    int GetCurSel() const override;

    QListWidget* Widget() const { return list_; }
    std::function<void()> RightButtonUp;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QListWidget* list_;
};

}  // namespace pellor
