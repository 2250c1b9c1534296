#pragma once
// The friend page: the friend list or the emote list, and behind the friend
// list each friend's pair of message dialogs and the unread messages.
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "kestrin/social/FriendBook.h"

namespace platform { class MessageBoxes; }
class QListWidget;
class QRadioButton;

namespace kestrin {
using namespace ::platform;

class GameSession;
class TellRecvDlg;
class TellSendDlg;

class FriendsWindow : public QWidget {
public:
    // site: the address that serves the dialogs' web strip ("http://host:port").
    FriendsWindow(GameSession& session, MessageBoxes& boxes, std::string site, QWidget* parent = nullptr);
    ~FriendsWindow() override;

    // The account's records folder, once it is known (at login).
    void SetHistory(TellHistory history) { book_.SetHistory(std::move(history)); }
    FriendBook& Book() { return book_; }

    void FillFriendList();
    void FillEmoteList();
    bool EmoteMode() const { return emoteMode_; }
    void SetEmoteMode(bool emotes);

    // A private message from the server; false when the sender is no friend
    // with a dialog pair (the caller prints it as a stranger's).
    bool OnTell(const std::string& senderId, const std::string& senderName, const std::string& text);
    bool ShowNextTell(const std::string& name, const std::string& id);
    bool OpenSendDialog(const std::string& name, const std::string& id);
    void RemoveFriendDialogs(const std::string& id);

    // Hides the main window's pop-up panel: on a selection in the emote list,
    // and when the friend list has no row selected.
    void SetHidePopupHook(std::function<void()> hook) { hidePopup_ = std::move(hook); }
    // Plays an effect slot (the sent-message sound); silent unless set.
    void SetEffectHook(std::function<void(int32_t slot)> hook) { effect_ = std::move(hook); }
    void PlayEffect(int32_t slot) const
    {
        if (effect_)
            effect_(slot);
    }

    void OnListSelChange();
    void OnListDblClk();
    void OnFriendDblClk();

    QListWidget* List() const { return list_; }
    TellSendDlg* SendDialog(const std::string& id);
    TellRecvDlg* RecvDialog(const std::string& id);

private:
    struct Pair {
        std::unique_ptr<TellSendDlg> send;
        std::unique_ptr<TellRecvDlg> recv;
    };
    Pair* PairFor(const std::string& id);

    GameSession& session_;
    MessageBoxes& boxes_;
    std::string site_;
    FriendBook book_;
    std::map<std::string, Pair> dialogs_;  // by lower-case id
    bool emoteMode_ = false;
    std::function<void()> hidePopup_;
    std::function<void(int32_t)> effect_;
    QRadioButton* friendsRadio_;
    QRadioButton* emotesRadio_;
    QListWidget* list_;
};

}  // namespace kestrin
