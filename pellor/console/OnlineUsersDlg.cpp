/*
 * Fills a page of users in two steps. A kind 33 record brings the total and the ids:
 * FillFromRecord draws the header, adds a blank row tagged with each id and asks for all the
 * details in one request. Kind 34 records then fill those rows one at a time, in whatever order
 * they come. The paging buttons only change UserPage and send a request; the list stays as it is
 * until the answer arrives. SetKind must come first, as it supplies the sender.
 */
#include "pellor/console/OnlineUsersDlg.h"

#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/model/TextFormat.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <cinttypes>

namespace pellor {
using namespace ::platform;

namespace {

const std::string kDashes(53, '-');

} // namespace

OnlineUsersDlg::OnlineUsersDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QtText::FromGbk("在线用户列表"));
    // Rows line up by bytes ("%-38s%s(%s)").
    setFont(CjkFonts::ForFamily(QStringLiteral("宋体"), 9));
    UserList = new QListWidget(this);
    UserList->setSortingEnabled(false);
    PrevButton = new QPushButton(QtText::FromGbk("上一页"), this);
    NextButton = new QPushButton(QtText::FromGbk("下一页"), this);
    LeaveButton = new QPushButton(QtText::FromGbk("离开"), this);
    for (QPushButton* button : {PrevButton, NextButton})
        button->setAutoDefault(false);
    LeaveButton->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(PrevButton);
    buttons->addWidget(NextButton);
    buttons->addStretch();
    buttons->addWidget(LeaveButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(UserList);
    layout->addLayout(buttons);
    resize(450, 260);
    connect(NextButton, &QPushButton::clicked, this, [this] { OnNextPage(); });
    connect(PrevButton, &QPushButton::clicked, this, [this] { OnPrevPage(); });
    connect(LeaveButton, &QPushButton::clicked, this, &QDialog::accept);
}

void OnlineUsersDlg::SetKind(int32_t kind, Sender owner)
{
    // With the page count at 1, OnNextPage cannot move on until a kind 33 record has brought the
    // total. Nothing is requested here, and the old rows stay.
    UserPage = 1;
    UserPageCount = 1;
    UserTotal = 0;
    UserListKind = kind;
    Owner = std::move(owner);
}

void OnlineUsersDlg::AddRow(const std::string& text)
{
    UserList->addItem(QtText::FromGbk(text));
}

void OnlineUsersDlg::FormatHeader()
{
    static const char* const titles[] = {"当前在线玩家%d人(第%d/%d页)", "当前门派玩家%d人(第%d/%d页)",
                                         "当前帮派玩家%d人(第%d/%d页)"};
    // The kind indexes titles, so it is checked before use.
    if (UserListKind < 0 || UserListKind > 2)
        return;
    // The rows added from here on must number kHeaderRows, because user rows are placed and
    // searched from that index.
    AddRow(FormatText(titles[UserListKind], UserTotal, UserPage, UserPageCount));
    AddRow(kDashes);
    AddRow(FormatText("      %-34s%s", "头衔", "姓名"));
    AddRow(kDashes);
}

int OnlineUsersDlg::FillFromRecord(const ServerRecord& record)
{
    const int32_t kind = record.GetInt("C");
    if (kind == 33) {
        // The division rounds up: 24 users give 23 / 12 + 1 = 2 pages and 25 give 3. A total of 0
        // gives -1 / 12 + 1 = 1, since division drops the fraction toward zero, so an empty list
        // still has a page.
        UserTotal = record.GetInt("n");
        // Wide enough for the lowest total the server can send.
        UserPageCount = static_cast<int32_t>((int64_t{UserTotal} - 1) / kUsersPerPage + 1);
        UserList->clear();
        // The header prints the total and the page count, so both are set before it.
        FormatHeader();
        std::string request;
        for (int i = 0; i < kUsersPerPage; ++i) {
            // Ids are read from i0 to i11, and the first that is not positive ends the page.
            const int64_t id = record.GetInt64(FormatText("i%d", i));
            if (id <= 0)
                break;
            // Tabs separate the commands. The sender puts an id in front of the whole text, which
            // covers the first command only, so later ones bring their own 0: ids 5 and 9 give
            // "downloaduser 5", a tab, "0 downloaduser 9".
            request += FormatText(request.empty() ? "downloaduser %" PRId64 : "\t0 downloaduser %" PRId64, id);
            auto* row = new QListWidgetItem(QStringLiteral(" "));
            row->setData(Qt::UserRole, static_cast<uint32_t>(id));
            UserList->insertItem(i + kHeaderRows, row);
        }
        if (!request.empty() && Owner)
            Owner(request);
        return 1;
    }
    if (kind != 34)
        return 0;
    const int64_t user = record.GetInt64("U");
    // Rows are matched on 32 bits, so a wider id is refused: 4294967301 would otherwise match user
    // 5. A negative id fails here too, as its upper bits are set.
    if ((static_cast<uint64_t>(user) >> 32) != 0)
        return 0;
    const uint32_t low = static_cast<uint32_t>(user);
    for (int i = kHeaderRows; i < UserList->count(); ++i) {
        const QVariant data = UserList->item(i)->data(Qt::UserRole);
        // A row already filled has no tag, and without the validity check it would read as id 0.
        if (!data.isValid() || data.toUInt() != low)
            continue;
        const std::string rank = record.GetValue("r") + record.GetValue("t");
        // The rank is padded to 38 bytes to line up the names; a longer one pushes the name right
        // and is not cut.
        const std::string text = FormatText("%-38s%s(%s)", rank.c_str(), record.GetValue("N").c_str(),
                                            record.GetValue("I").c_str());
        // The new row carries no tag, so a second record for the same user finds no row and
        // returns 0.
        delete UserList->takeItem(i);
        UserList->insertItem(i, QtText::FromGbk(text));
        return 1;
    }
    return 0;
}

void OnlineUsersDlg::RequestPage()
{
    // Pages count from 1 here but from 0 in the request: page 3 of kind 1 sends "who 0 2 1".
    if (Owner)
        Owner(FormatText("who 0 %d %d", UserPage - 1, UserListKind));
}

void OnlineUsersDlg::OnNextPage()
{
    // On the last page the number stays but the request still goes out, so the button reloads the
    // page; OnPrevPage does the same on page 1.
    if (UserPage < UserPageCount)
        ++UserPage;
    RequestPage();
}

void OnlineUsersDlg::OnPrevPage()
{
    if (UserPage > 1)
        --UserPage;
    RequestPage();
}

}  // namespace pellor
