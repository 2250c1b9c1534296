/*
 * Shows a received message read-only and leads on from it. SetSender fills the form and remembers
 * which send dialog a reply should go to; OnReply passes the partner to that dialog, while OnNext
 * asks the friends page for a further message from the same partner.
 */
#include "kestrin/social/qt/TellRecvDlg.h"

#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/social/qt/TellSendDlg.h"
#include "platform/ui/MessageBoxes.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace kestrin {
using namespace ::platform;

TellRecvDlg::TellRecvDlg(FriendsWindow& page, MessageBoxes& boxes, const TellHistory& history,
                         const std::string& site, QWidget* parent)
    : TellDialog(history, site, parent), page_(page), boxes_(boxes)
{
    text_->setReadOnly(true);
    QPushButton* reply = AddButton("Reply(&s)", "reply");
    AddButton("Record", "record");
    QPushButton* next = AddButton("Next", "next");
    QPushButton* cancel = AddButton("Cancel", "cancel");
    connect(reply, &QPushButton::clicked, this, [this] { OnReply(); });
    connect(next, &QPushButton::clicked, this, [this] { OnNext(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    LoadHistory();
}

void TellRecvDlg::SetSender(const std::string& name, const std::string& id, const std::string& text,
                            TellSendDlg* target)
{
    // A null target keeps the one from an earlier call, so a later message need not name it again.
    if (target)
        target_ = target;
    SetPartner(name, id);
    SetMessageText(text);
}

void TellRecvDlg::OnReply()
{
    hide();
    if (!target_)
        return;
    // The target comes before Present, which loads the history of the account then in the form.
    target_->SetTarget(Name(), Account());
    target_->SetMessageText("");
    target_->Present();
}

void TellRecvDlg::OnNext()
{
    if (Account().empty())
        return;
    // False means the page had nothing more to show.
    if (!page_.ShowNextTell(Name(), Account()))
        boxes_.Show("消息显示完毕!", "Duskvale");
}

}  // namespace kestrin
