#pragma once
// The action menu's way into the console: its command paths, the channel,
// the output, the UI thread and the value prompt (an InputDlg).
#include "pellor/actionmenu/ActionMenuHost.h"
#include "pellor/actionmenu/ValuePrompt.h"

namespace pellor {

class ConsoleDlg;

class ActionMenuConsole : public ActionMenuHost, public ValuePrompt {
public:
    explicit ActionMenuConsole(ConsoleDlg& dlg) : dlg_(dlg) {}

    void ForwardToFollowers(const std::string& text, bool asServerLine) override;
    void SendCommand(const std::string& text) override;
    int ExecuteCommand(const std::string& text) override;
    void SetChannel(const std::string& label, const std::string& verb) override;
    void Print(const std::string& text) override;
    bool CallOnUiThread(const std::function<void()>& call) override;

    Answer Ask(const std::string& mode, const std::string& caption) override;

private:
    ConsoleDlg& dlg_;
};

}  // namespace pellor
