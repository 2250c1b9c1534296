/*
 * Sends the typed text as a "tell" command to the friend whose account is in the form, and keeps a
 * record of it. OnSend joins the text, finds the friend in the session, sends, and then writes the
 * history under the friend's account. Deleting goes through the friends page, and a double click
 * brings an old row back into the message field.
 */
#include "kestrin/social/qt/TellSendDlg.h"

#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/WorldObject.h"
#include "kestrin/social/TellText.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"

#include <QListWidget>
#include <QPushButton>
#include <QTimer>

namespace kestrin {
using namespace ::platform;

TellSendDlg::TellSendDlg(FriendsWindow& page, GameSession& session, MessageBoxes& boxes, const TellHistory& history,
                         const std::string& site, QWidget* parent)
    : TellDialog(history, site, parent), page_(page), session_(session), boxes_(boxes)
{
    QPushButton* send = AddButton("Send(&s)", "send");
    AddButton("Record", "record");
    QPushButton* remove = AddButton("Delete", "delete");
    QPushButton* cancel = AddButton("Cancel", "cancel");
    connect(send, &QPushButton::clicked, this, [this] { OnSend(); });
    connect(remove, &QPushButton::clicked, this, [this] { OnDelete(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(history_, &QListWidget::itemDoubleClicked, this, [this] { OnHistoryDblClk(); });
    LoadHistory();
}

void TellSendDlg::AppendHistory(const std::string& name, const std::string& id, const std::string& text)
{
    historyFiles_.Append(Account(), TellRecord::Make(name, id, text));
}

void TellSendDlg::OnSend()
{
    const std::string joined = TellText::Join(MessageText());
    if (joined.empty()) {
        boxes_.Show("不能发送空消息!", "Duskvale");
        return;
    }
    // The friend is looked up anew for each send, because the command needs the object number. If
    // none is found the dialog closes without sending.
    WorldObject* partner = session_.SelectFriendById(Account().c_str());
    if (!partner) {
        reject();
        return;
    }
    const std::string command = "tell " + std::to_string(partner->GetInt("object")) + " " + joined;
    // The limit covers the whole command: with object 1234, "tell 1234 " takes 10 of the 511,
    // leaving 501 for the text. The history below gets the joined text without this cut.
    session_.SendCommand(TextCodec::Cut(command, 511).c_str());
    page_.PlayEffect(1);
    // The record names the player as the writer, though it is filed under the partner.
    if (Character* player = session_.Player())
        AppendHistory(TextCodec::Cut(player->GetString("name"), 63), TextCodec::Cut(player->GetString("id"), 31),
                      joined);
    PendingTellFrom = 0;
    accept();
}

void TellSendDlg::OnDelete()
{
    hide();
    const std::string account = Account();
    if (account.empty())
        return;
    // This dialog goes with its entry, once its own click has been handled.
    FriendsWindow* page = &page_;
    // The account is copied because the dialog may be gone when the timer fires. With the page as
    // context, Qt drops the call if the page is destroyed first.
    QTimer::singleShot(0, page, [page, account] { page->RemoveFriendDialogs(account); });
}

void TellSendDlg::OnHistoryDblClk()
{
    QListWidgetItem* item = history_->currentItem();
    if (!item)
        return;
    SetMessageText(TextCodec::Cut(QtText::ToGbk(item->text()), TellText::kTextMax));
}

}  // namespace kestrin
