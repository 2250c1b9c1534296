/*
 * Runs a modeless trade dialog on top of the session: the table shows page page_ of the vendor's
 * goods, the list what the player has. Buttons and double clicks share the same handlers, which
 * send requests through the session; turning a page only asks for it, and the table changes when
 * FillVendorTable is called. That fill also sets maxPage_, the bound for OnNextPage, and refills
 * the inventory. Closing hides the dialog and puts both page numbers back to 0.
 */
#include "kestrin/menus/qt/TradeDlg.h"

#include "kestrin/menus/PageRows.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "platform/text/qt/QtText.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kestrin {
using namespace ::platform;

TradeDlg::TradeDlg(PageHost& host, QWidget* parent)
    : QDialog(parent), session_(host.Session()), table_(new QTreeWidget(this)), inventory_(new RowList(this)),
      minWidths_{80, 60, 60, 80, 60, 60, 60, 60, 60, 60}
{
    setObjectName("tradeDlg");
    setWindowTitle(QStringLiteral("交易"));
    setModal(false);
    table_->setObjectName("vendorTable");
    table_->setRootIsDecorated(false);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setAllColumnsShowFocus(true);
    table_->header()->setSectionsClickable(false);
    inventory_->setObjectName("tradeInventory");
    auto button = [this](const char* name, const QString& text) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so focus on the buy button would let Enter
        // press it. With that off, Enter outside a button goes to the default one, which is leave.
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* buy = button("buyButton", QStringLiteral("买入"));
    QPushButton* sell = button("sellButton", QStringLiteral("卖出"));
    QPushButton* prev = button("prevButton", QStringLiteral("上一页"));
    QPushButton* next = button("nextButton", QStringLiteral("下一页"));
    QPushButton* leave = button("leaveButton", QStringLiteral("离开"));
    leave->setDefault(true);
    // The table keeps its top, the inventory its bottom, their border its share
    // of the height; buy and sell ride at the top right, the rest at the bottom.
    auto* grid = new QGridLayout(this);
    grid->addWidget(table_, 0, 0, 1, 1);
    grid->addWidget(inventory_, 1, 0, 1, 1);
    // The stretch factors are shares: 129 of 205 gives the table about 63 percent of the height.
    grid->setRowStretch(0, 129);
    grid->setRowStretch(1, 76);
    auto* top = new QVBoxLayout;
    top->addWidget(buy);
    top->addWidget(sell);
    top->addStretch();
    auto* bottom = new QVBoxLayout;
    bottom->addStretch();
    bottom->addWidget(prev);
    bottom->addWidget(next);
    bottom->addWidget(leave);
    grid->addLayout(top, 0, 1);
    grid->addLayout(bottom, 1, 1);
    resize(480, 360);
    connect(buy, &QPushButton::clicked, this, [this] { OnBuy(); });
    connect(sell, &QPushButton::clicked, this, [this] { OnSell(); });
    connect(prev, &QPushButton::clicked, this, [this] { OnPrevPage(); });
    connect(next, &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(leave, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(inventory_, &QListWidget::itemDoubleClicked, this, [this] { OnSell(); });
    connect(table_, &QTreeWidget::itemDoubleClicked, this, [this] { OnBuy(); });
}

// Redraws the table from the session's data for page_. The current widths are saved first and
// serve as lower bounds later, so a column that grew for long text on one page stays that wide on
// the next. Until the first successful fill the constructor's widths are kept, because the empty
// view's own column says nothing about them. An unknown table leaves no columns, and maxPage_ and
// the inventory stay as they were.
void TradeDlg::FillVendorTable()
{
    // A width the user set survives the refill.
    for (int c = 0; filled_ && c < table_->columnCount() && c < static_cast<int>(minWidths_.size()); ++c)
        minWidths_[static_cast<std::size_t>(c)] = table_->columnWidth(c);
    table_->clear();
    const PageRows::VendorTable v = PageRows::Vendor(session_.TableTree(), page_);
    if (!v.known) {
        table_->setColumnCount(0);
        return;
    }
    maxPage_ = v.maxPage;
    filled_ = true;
    QStringList headings;
    for (const std::string& h : v.headings)
        headings << QtText::FromGbk(h);
    table_->setColumnCount(static_cast<int>(headings.size()));
    table_->setHeaderLabels(headings);
    for (std::size_t r = 0; r < v.cells.size(); ++r) {
        auto* item = new QTreeWidgetItem(table_);
        // The id rides on column 0 under UserRole, the place where OnBuy looks for it. ids runs
        // parallel to cells and must be at least as long.
        item->setData(0, Qt::UserRole, v.ids[r]);
        for (std::size_t c = 0; c < v.cells[r].size(); ++c)
            item->setText(static_cast<int>(c), QtText::FromGbk(v.cells[r][c]));
    }
    // Each column fits its contents but not below its bound: in column 0 at first, contents of 45
    // give 80 and contents of 130 give 130. A column past the tenth has no bound.
    for (int c = 0; c < table_->columnCount(); ++c) {
        table_->resizeColumnToContents(c);
        if (c < static_cast<int>(minWidths_.size()))
            table_->setColumnWidth(c, std::max(table_->columnWidth(c), minWidths_[static_cast<std::size_t>(c)]));
    }
    FillInventory();
}

// The refill does not keep the place, so the selection is lost and the list starts anew. With no
// player it is emptied.
void TradeDlg::FillInventory()
{
    if (const Character* p = session_.Player())
        inventory_->SetRows(PageRows::TradeInventory(*p), false);
    else
        inventory_->SetRows({}, false);
}

void TradeDlg::OnPrevPage()
{
    // On page 0 the number stays 0, but the request still goes out and so asks for the same page
    // again.
    page_ = std::max(page_ - 1, 0);
    session_.RequestShopList(page_);
}

void TradeDlg::OnNextPage()
{
    // Before a table has been filled maxPage_ is 0, which holds the dialog on the first page.
    page_ = std::min(page_ + 1, maxPage_);
    session_.RequestShopList(page_);
}

void TradeDlg::OnBuy()
{
    const QList<QTreeWidgetItem*> selected = table_->selectedItems();
    if (selected.isEmpty())
        return;
    const int32_t id = selected.front()->data(0, Qt::UserRole).toInt();
    // toInt gives 0 for a row without a usable id, so 0 counts as nothing to buy.
    if (id == 0)
        return;
    session_.SendTrade(true, id);
    FillInventory();
}

void TradeDlg::OnSell()
{
    int32_t id = 0;
    if (!inventory_->Selected(&id) || id == 0)
        return;
    session_.SendTrade(false, id);
}

void TradeDlg::OnOK()
{
    // Without the reset the next vendor would open on the page where this one was left.
    page_ = maxPage_ = 0;
    hide();
}

void TradeDlg::reject()
{
    // Escape and the window's close button both end up in reject, and going through OnOK resets
    // the pages there as well. The base reject is not called, so the dialog's finished and
    // rejected signals stay silent.
    OnOK();
}

}  // namespace kestrin
