#pragma once
// Reading a private message from a friend, with Reply and Next.
#include "kestrin/social/qt/TellDialog.h"

namespace platform { class MessageBoxes; }

namespace kestrin {
using namespace ::platform;

class FriendsWindow;
class TellSendDlg;

class TellRecvDlg : public TellDialog {
public:
    TellRecvDlg(FriendsWindow& page, MessageBoxes& boxes, const TellHistory& history, const std::string& site,
                QWidget* parent = nullptr);

    void SetSender(const std::string& name, const std::string& id, const std::string& text, TellSendDlg* target);
    void OnReply();
    void OnNext();

private:
    FriendsWindow& page_;
    MessageBoxes& boxes_;
    TellSendDlg* target_ = nullptr;
};

}  // namespace kestrin
