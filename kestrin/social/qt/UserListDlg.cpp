/*
 * Shows the session's list of online users a page at a time and lets the user add or remove
 * friends. The page buttons only send a request; the rows change when Refill is called, which
 * takes page, total and ids from the session's WhoPage. Each row carries an object id, and the
 * selection and friend handlers work from that id, not from the row's text. Page numbers count
 * from 0 inside and from 1 in the title.
 */
#include "kestrin/social/qt/UserListDlg.h"

#include "kestrin/social/qt/DialogText.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/WorldObject.h"
#include "platform/text/qt/QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>

namespace kestrin {
using namespace ::platform;

namespace {

// Holds the object id of a user row, or 0 for the four heading rows.
constexpr int kItemRole = Qt::UserRole;

// The width counts GBK bytes, so a name of two Chinese characters is 4 wide and gets 14 spaces for
// a width of 18. Longer text is not cut and pushes the later columns to the right.
std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

} // namespace

UserListDlg::UserListDlg(GameSession& session, QWidget* parent) : QDialog(parent), session_(session)
{
    setWindowTitle(DialogText::Q("在线用户列表"));
    setFont(DialogText::Font());
    auto* layout = new QHBoxLayout(this);
    list_ = new QListWidget(this);
    list_->setFont(DialogText::Font(10));
    list_->setMinimumSize(520, 300);
    layout->addWidget(list_);
    auto* column = new QVBoxLayout();
    toggle_ = new QPushButton(DialogText::Q("增加目标"), this);
    auto* prev = new QPushButton(DialogText::Q("上页"), this);
    auto* next = new QPushButton(DialogText::Q("下页"), this);
    auto* leave = new QPushButton(DialogText::Q("离开"), this);
    leave->setDefault(true);
    for (QPushButton* b : {toggle_, prev, next, leave})
        column->addWidget(b);
    column->addStretch();
    layout->addLayout(column);
    connect(next, &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(prev, &QPushButton::clicked, this, [this] { OnPrevPage(); });
    connect(toggle_, &QPushButton::clicked, this, [this] { OnToggleFriend(); });
    // Hiding keeps the dialog object, with its rows and page number, for the next time it is
    // shown.
    connect(leave, &QPushButton::clicked, this, &QDialog::hide);
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnToggleFriend(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnSelChange(); });
}

int32_t UserListDlg::PageCount(int32_t total)
{
    // Whole pages: 12 users make one page, 13 two; an empty list still one.
    return total <= kPageSize ? 1 : (total + kPageSize - 1) / kPageSize;
}

void UserListDlg::RequestFirstPage()
{
    page_ = 0;
    session_.RequestWho(0);
}

void UserListDlg::Refill()
{
    list_->clear();
    const GameSession::WhoPageData& who = session_.WhoPage();
    // The session's page replaces the one counted by the buttons, so the title and the next step
    // start from what was really received.
    page_ = who.page;
    total_ = who.total;
    const char* format = who.filter == 1   ? "当前我派玩家%ld人(第%ld/%ld页)"
                         : who.filter == 2 ? "当前我帮玩家%ld人(第%ld/%ld页)"
                                           : "当前在线玩家%ld人(第%ld/%ld页)";
    char title[128];
    std::snprintf(title, sizeof title, format, static_cast<long>(total_), static_cast<long>(page_) + 1,
                  static_cast<long>(PageCount(total_)));
    const std::string rule(59, '-');
    for (const std::string& text : {std::string(title), rule, "       头衔" + std::string(26, ' ') + "姓名", rule}) {
        auto* item = new QListWidgetItem(QtText::FromGbk(text), list_);
        item->setData(kItemRole, 0);
    }
    // Bounded by the page size as well as by the received count, so a larger count cannot read
    // past the ids.
    for (int32_t k = 0; k < who.count && k < GameSession::kWhoPageSize; ++k) {
        WorldObject* user = session_.FindObject(who.ids[static_cast<std::size_t>(k)]);
        // A user whose object is not found is left out, so a page may show fewer rows than its
        // count.
        if (!user)
            continue;
        const std::string userId = user->GetString("user_id");
        const std::string name = user->GetString("user_name") + (userId.empty() ? "" : "(" + userId + ")");
        // Both marks are three wide, which keeps the columns in line.
        const std::string mark = user->GetInt("is_friend") != 0 ? "(*)" : "   ";
        const std::string row =
            mark + Padded(user->GetString("rank"), 12) + Padded(user->GetString("user_title"), 20) + " " + Padded(name, 18);
        auto* item = new QListWidgetItem(QtText::FromGbk(row), list_);
        item->setData(kItemRole, user->GetInt("object"));
    }
}

void UserListDlg::OnNextPage()
{
    // The last page is (total - 1) / size: 13 users at 12 a page give 1. An empty list gives -1 /
    // 12, which C++ rounds to 0, so the page stays. On the last page the same page is requested
    // again.
    if (page_ < (total_ - 1) / kPageSize)
        ++page_;
    session_.RequestWho(page_);
}

void UserListDlg::OnPrevPage()
{
    if (page_ > 0)
        --page_;
    session_.RequestWho(page_);
}

void UserListDlg::OnSelChange()
{
    QListWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    session_.SelectObject(item->data(kItemRole).toInt());
    // With no selected object the button keeps its former label.
    if (WorldObject* selected = session_.GetSelectedObject())
        toggle_->setText(DialogText::Q(selected->GetInt("is_friend") != 0 ? "删除目标" : "增加目标"));
}

void UserListDlg::OnToggleFriend()
{
    QListWidgetItem* item = list_->currentItem();
    if (!item)
        return;
    const int32_t id = item->data(kItemRole).toInt();
    // Heading rows have id 0 and are ignored here, so a double click on them does nothing.
    WorldObject* user = id != 0 ? session_.FindObject(id) : nullptr;
    if (!user)
        return;
    // Asks for the opposite of the present state: true adds a user who is not yet a friend. The
    // row's mark is not redrawn here; it follows with the next Refill.
    session_.ChangeFriend(id, user->GetInt("is_friend") == 0);
}

}  // namespace kestrin
