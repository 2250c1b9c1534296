/*
 * Adds sending, deleting and reuse of old rows to the shared tell dialog; it holds the page,
 * session and boxes by reference, so they must outlive it.
 */
#pragma once
// Writing a private message to one friend.
#include "kestrin/social/qt/TellDialog.h"

namespace platform { class MessageBoxes; }

namespace kestrin {
using namespace ::platform;

class FriendsWindow;
class GameSession;

class TellSendDlg : public TellDialog {
public:
    TellSendDlg(FriendsWindow& page, GameSession& session, MessageBoxes& boxes, const TellHistory& history,
                const std::string& site, QWidget* parent = nullptr);

    void SetTarget(const std::string& name, const std::string& id) { SetPartner(name, id); }
    // The name and id go into the record; the history it joins is chosen by the account in the
    // form.
    void AppendHistory(const std::string& name, const std::string& id, const std::string& text);

    void OnSend();
    void OnDelete();
    void OnHistoryDblClk();

private:
    FriendsWindow& page_;
    GameSession& session_;
    MessageBoxes& boxes_;
};

}  // namespace kestrin
