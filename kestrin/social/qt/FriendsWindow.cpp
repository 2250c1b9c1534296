/*
 * Shows friends or emotes in one list and routes private messages to a pair of dialogs per friend.
 * OnTell puts an arriving message into the book and refreshes the list; a double click on a friend
 * takes the next unread message into the receive dialog, or opens the send dialog when nothing
 * waits. Selecting a friend row picks an object in the session, and the double click acts on that
 * selected object, not on the row. PairFor makes dialog pairs on first use and RemoveFriendDialogs
 * drops them.
 */
#include "kestrin/social/qt/FriendsWindow.h"

#include "kestrin/social/qt/DialogText.h"
#include "kestrin/social/qt/TellRecvDlg.h"
#include "kestrin/social/qt/TellSendDlg.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/model/WorldObject.h"
#include "platform/profile/AsciiFold.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kestrin {
using namespace ::platform;

namespace {
constexpr int kItemRole = Qt::UserRole;
constexpr int kVerbRole = Qt::UserRole + 1;
}

FriendsWindow::FriendsWindow(GameSession& session, MessageBoxes& boxes, std::string site, QWidget* parent)
    : QWidget(parent), session_(session), boxes_(boxes), site_(std::move(site))
{
    setFont(DialogText::Font());
    auto* layout = new QVBoxLayout(this);
    auto* modes = new QHBoxLayout();
    friendsRadio_ = new QRadioButton(DialogText::Q("好友"), this);
    emotesRadio_ = new QRadioButton(DialogText::Q("表情"), this);
    friendsRadio_->setChecked(true);
    modes->addStretch();
    modes->addWidget(friendsRadio_);
    modes->addWidget(emotesRadio_);
    modes->addStretch();
    list_ = new QListWidget(this);
    list_->setFont(DialogText::Font(10));
    // The list on top, the mode buttons in a band below it.
    layout->addWidget(list_);
    layout->addLayout(modes);
    // clicked comes from the user and not from setChecked, so SetEmoteMode can set the button
    // without being called again.
    connect(friendsRadio_, &QRadioButton::clicked, this, [this] { SetEmoteMode(false); });
    connect(emotesRadio_, &QRadioButton::clicked, this, [this] { SetEmoteMode(true); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnListSelChange(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnListDblClk(); });
}

// Defined here, where the dialog types are complete, because the unique_ptr members need them to
// delete. Members go before the QWidget base, so each dialog has left its parent by the time the
// base deletes its children.
FriendsWindow::~FriendsWindow() = default;

void FriendsWindow::SetEmoteMode(bool emotes)
{
    emoteMode_ = emotes;
    (emotes ? emotesRadio_ : friendsRadio_)->setChecked(true);
    if (emotes)
        FillEmoteList();
    else
        FillFriendList();
}

void FriendsWindow::FillFriendList()
{
    // A refresh after a message must not switch the page, so emote mode refills the emotes
    // instead.
    if (emoteMode_) {
        FillEmoteList();
        return;
    }
    list_->clear();
    for (const FriendBook::Row& row : book_.FriendRows(session_)) {
        auto* item = new QListWidgetItem(QtText::FromGbk(row.text), list_);
        item->setData(kItemRole, row.item);
    }
}

void FriendsWindow::FillEmoteList()
{
    list_->clear();
    for (const FriendBook::Row& row : FriendBook::EmoteRows(session_)) {
        auto* item = new QListWidgetItem(QtText::FromGbk(row.text), list_);
        item->setData(kVerbRole, QtText::FromGbk(row.verb));
    }
}

FriendsWindow::Pair* FriendsWindow::PairFor(const std::string& id)
{
    const FriendBook::Entry* entry = book_.FindTellDialogs(id);
    if (!entry)
        return nullptr;
    // Keyed by the lower-case id, so "Bob" and "BOB" share one pair.
    Pair& pair = dialogs_[AsciiFold::Lower(entry->id)];
    if (!pair.send)
        pair.send = std::make_unique<TellSendDlg>(*this, session_, boxes_, book_.History(), site_, this);
    if (!pair.recv)
        pair.recv = std::make_unique<TellRecvDlg>(*this, boxes_, book_.History(), site_, this);
    // Dialogs of their own, not drawn inside the page.
    pair.send->setWindowFlag(Qt::Window);
    pair.recv->setWindowFlag(Qt::Window);
    return &pair;
}

TellSendDlg* FriendsWindow::SendDialog(const std::string& id)
{
    Pair* pair = PairFor(id);
    return pair ? pair->send.get() : nullptr;
}

TellRecvDlg* FriendsWindow::RecvDialog(const std::string& id)
{
    Pair* pair = PairFor(id);
    return pair ? pair->recv.get() : nullptr;
}

bool FriendsWindow::OnTell(const std::string& senderId, const std::string& senderName, const std::string& text)
{
    if (!book_.ReceiveTell(senderId, senderName, text))
        return false;
    FillFriendList();
    return true;
}

bool FriendsWindow::ShowNextTell(const std::string& name, const std::string& id)
{
    TellRecord record;
    if (!book_.TakeNextTell(id, record))
        return false;
    Pair* pair = PairFor(id);
    pair->recv->SetSender(record.Name(), record.Id(), record.Text(), pair->send.get());
    pair->recv->Present();
    FillFriendList();
    return true;
}

bool FriendsWindow::OpenSendDialog(const std::string& name, const std::string& id)
{
    Pair* pair = PairFor(id);
    if (!pair)
        return false;
    pair->send->SetTarget(name, id);
    pair->send->SetMessageText("");
    pair->send->Present();
    return true;
}

void FriendsWindow::RemoveFriendDialogs(const std::string& id)
{
    book_.RemoveFriendDialogs(id);
    auto it = dialogs_.find(AsciiFold::Lower(id));
    if (it == dialogs_.end())
        return;
    // PairFor fills both halves of an entry, so neither pointer is null. deleteLater waits for the
    // event loop, so a dialog whose own handler leads here is not destroyed while that handler
    // runs.
    it->second.send.release()->deleteLater();
    it->second.recv.release()->deleteLater();
    dialogs_.erase(it);
}

void FriendsWindow::OnListSelChange()
{
    if (emoteMode_) {
        if (hidePopup_)
            hidePopup_();
        return;
    }
    if (!session_.Player())
        return;
    // The current item can remain after the selection is cleared, so the selection is asked first.
    QListWidgetItem* item = list_->selectedItems().isEmpty() ? nullptr : list_->currentItem();
    if (!item) {
        if (hidePopup_)
            hidePopup_();
        return;
    }
    const int32_t value = item->data(kItemRole).toInt();
    // 0, which is also what a row without a number gives, does nothing; -1 is passed on as 0;
    // another value such as 25 is passed as it is.
    if (value == 0)
        return;
    session_.SelectObject(value == -1 ? 0 : value);
}

void FriendsWindow::OnListDblClk()
{
    if (!session_.Player())
        return;
    if (!emoteMode_) {
        OnFriendDblClk();
        return;
    }
    if (QListWidgetItem* item = list_->currentItem()) {
        const std::string verb = QtText::ToGbk(item->data(kVerbRole).toString());
        if (!verb.empty())
            session_.SendVerbToSelection(verb.c_str());
    }
}

void FriendsWindow::OnFriendDblClk()
{
    WorldObject* object = session_.GetSelectedObject();
    if (!object || object->GetInt("is_friend") == 0)
        return;
    // 63 and 31 bytes are what the record's name and id fields hold besides a NUL.
    const std::string name = TextCodec::Cut(object->GetString("name"), 63);
    const std::string id = TextCodec::Cut(object->GetString("id"), 31);
    if (ShowNextTell(name, id))
        return;
    // A pending mark whose message can no longer be shown blocks nobody.
    if (PendingTellFrom != 0 && !book_.HasShowableTell())
        PendingTellFrom = 0;
    // A mark still set here means the book has a showable message that this friend's id did not
    // yield, so no send dialog opens.
    if (PendingTellFrom == 0)
        OpenSendDialog(name, id);
}

}  // namespace kestrin
