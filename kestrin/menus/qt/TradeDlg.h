#pragma once
// The trade dialog: one page of a vendor's table above, the player's own
// things below; buy, sell and turn pages. Shown by the session's hooks.
#include <QDialog>

#include <cstdint>
#include <vector>

class QPushButton;
class QTreeWidget;

namespace kestrin {

class GameSession;
class PageHost;
class RowList;

class TradeDlg : public QDialog {
public:
    TradeDlg(PageHost& host, QWidget* parent);
    void FillVendorTable();
    void FillInventory();
    void OnPrevPage();
    void OnNextPage();
    void OnBuy();
    void OnSell();
    void OnOK();
    int32_t Page() const { return page_; }
    int32_t MaxPage() const { return maxPage_; }
    QTreeWidget* Table() const { return table_; }
    RowList* Inventory() const { return inventory_; }

protected:
    void reject() override;

private:
    GameSession& session_;
    int32_t maxPage_ = 0;
    int32_t page_ = 0;
    QTreeWidget* table_;
    RowList* inventory_;
    std::vector<int> minWidths_;
    bool filled_ = false;  // the columns are ours, not the empty view's
};

}  // namespace kestrin
