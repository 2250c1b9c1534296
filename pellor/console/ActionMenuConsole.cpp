/*
 * Passes the action menu's calls straight on to the console dialog, and answers its value prompts
 * with a modal input dialog.
 */
#include "pellor/console/ActionMenuConsole.h"

#include "pellor/console/ConsoleDlg.h"
#include "pellor/console/InputDlg.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/UiBridge.h"

#include <QPushButton>

namespace pellor {
using namespace ::platform;

void ActionMenuConsole::ForwardToFollowers(const std::string& text, bool asServerLine)
{
    dlg_.ForwardEach(text, asServerLine);
}

void ActionMenuConsole::SendCommand(const std::string& text)
{
    dlg_.SendCommand(text);
}

int ActionMenuConsole::ExecuteCommand(const std::string& text)
{
    // The console's interpreter, delay 0.
    return dlg_.ExecuteCommand(text, 0);
}

void ActionMenuConsole::SetChannel(const std::string& label, const std::string& verb)
{
    dlg_.SetChannel(label, verb);
}

void ActionMenuConsole::Print(const std::string& text)
{
    dlg_.Print(text);
}

bool ActionMenuConsole::CallOnUiThread(const std::function<void()>& call)
{
    // The result is the UI thread's own report on the call, handed back unchanged.
    return dlg_.UiThread().Call(call);
}

ValuePrompt::Answer ActionMenuConsole::Ask(const std::string& mode, const std::string& caption)
{
    InputDlg dialog(&dlg_);
    dialog.SetCaptionAndMode(mode, caption);
    // exec blocks here until the dialog closes. The answer is filled in after a cancel too, so
    // callers must check its first field before using the rest.
    const bool ok = dialog.exec() == QDialog::Accepted;
    return Answer{ok, dialog.Result, dialog.InputText};
}

}  // namespace pellor
