// ConsoleDlg's record dispatcher, side-list views and variables: glue between
// the window and the plain classes that do the work.
#include "pellor/console/ConsoleDlg.h"

#include "pellor/core/dispatch/ActionMenuHooks.h"
#include "pellor/core/dispatch/DispatchHost.h"
#include "pellor/core/stream/LoginProfile.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "platform/text/qt/QtText.h"
#include "pellor/core/dispatch/RecordDispatcher.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/core/dispatch/SideListViews.h"
#include "platform/text/TextCodec.h"
#include "pellor/core/dispatch/VariableCommand.h"
#include "pellor/core/dispatch/VariablesFile.h"
#include "platform/ui/qt/NotificationIcon.h"

#include <QPushButton>

#include <cstdio>

namespace pellor {
using namespace ::platform;

namespace {

// Server records go to a dispatcher that is handed the window's state and acts on the window
// through this host. HandleRecord builds both on the first record and keeps them for later ones.
// The host tests the socket, target button, tray icon, online dialog and script hook before using
// them, so a request for an absent part does nothing. The side-list and variable methods follow
// the same plan: they pass the window's members to plain classes and print or return what comes
// back.
class ConsoleDispatchHost : public DispatchHost {
public:
    explicit ConsoleDispatchHost(ConsoleDlg& dlg) : dlg_(dlg) {}

    // Not raw, so colour codes, the filter and line matching apply to what the dispatcher prints.
    void Print(const std::string& text, bool inertLinks) override { dlg_.Print(text, false, inertLinks); }
    void SendLine(const std::string& text) override
    {
        if (dlg_.Socket)
            dlg_.Socket->SendLine(text);
    }
    void SendLocate(int64_t ownId) override
    {
        if (dlg_.Socket)
            dlg_.Socket->SendLocate(ownId);
    }
    void SelectTargetById(int64_t id) override
    {
        dlg_.SelectTargetById(id);
    }
    void ShowTargetCaption(const std::string& text) override
    {
        if (dlg_.TargetButton)
            dlg_.TargetButton->setText(QtText::FromGbk(text));
    }
    ActionMenuHooks* Menu() override { return dlg_.MenuHooks; }
    void ShowConnectedIcon() override
    {
        if (dlg_.TrayIcon)
            dlg_.TrayIcon->SetIcon(dlg_.AppIcon);
    }
    // True means the open dialog has used the record. RunOnlineUsers sets the pointer before the
    // dialog is on screen, so visibility is tested as well.
    bool OnlineDialogTakes(const ServerRecord& record) override
    {
        if (!dlg_.OnlineDlg || !dlg_.OnlineDlg->isVisible())
            return false;
        dlg_.OnlineDlg->FillFromRecord(record);
        return true;
    }
    int64_t CounterNow() override { return dlg_.CounterNow(); }
    void RequestSkillDetails() override { dlg_.RequestSkillDetails(); }
    // A popup needs a window on screen and silent mode off; without an engine the answer is no.
    bool MayPopUpMenu() override { return dlg_.Engine && !dlg_.Engine->SilentEnabled && dlg_.isVisible(); }
    void NameUnnamedScript(const std::string& name, const std::string& id) override
    {
        if (dlg_.NameScriptHook)
            dlg_.NameScriptHook(name, id);
    }
    void LogFailedRecord(const std::string& text) override
    {
        // Server text: logged as it came, never expanded as a command.
        dlg_.ExecuteCommand("np@!R " + text, 0);
    }

private:
    // The window holds the host through DispatchGlue, so this reference must not be used once the
    // window is gone.
    ConsoleDlg& dlg_;
};

} // namespace

// The text is not const, so callers should not rely on the buffer's content after the call.
void ConsoleDlg::HandleRecord(char* text)
{
    if (!Dispatcher) {
        // The host comes first because the dispatcher is constructed with it, and it has to stay
        // alive as long as the dispatcher does.
        DispatchGlue = std::make_shared<ConsoleDispatchHost>(*this);
        Dispatcher = std::make_shared<RecordDispatcher>(
            RecordDispatcher::State{SideList, ExitList, SideTab, InFight, SceneRecord, Scene, Player, TargetId,
                                    Variables, MasterSkills, Users, UserLookupPending, LookupName, BuyInProgress,
                                    ShopGoods, ShopPage, NameIdTaken, PingStamp, CounterFrequency},
            *DispatchGlue);
    }
    Dispatcher->HandleRecord(text);
}

void ConsoleDlg::RefreshSideList()
{
    SideListViews::Refresh(SideList, SideTab, InFight != 0, SceneRecord, Scene, Player);
}

void ConsoleDlg::ListFightScene()
{
    SideListViews::ListFightScene(SideList, SceneRecord.GetValue("N"));
}

void ConsoleDlg::ListCarriedItems(ObjectListBox& list)
{
    SideListViews::ListCarriedItems(list, Player);
}

// The result is 1 whatever Set did; the lines it returns are the only feedback. Without a profile
// the debug flag counts as off.
int ConsoleDlg::SetVariableCommand(const std::string& command, bool silent)
{
    const bool debug = Profile && Profile->DebugOn;
    for (const std::string& line : VariableCommand::Set(Variables, command, silent, debug, SetAtHook))
        Print(line);
    return 1;
}

// Empty without a profile, since the path is made from the profile's folder and base name.
// Otherwise it is UTF-8, ready for the file system.
std::string ConsoleDlg::VariablesFilePath() const
{
    if (!Profile)
        return {};
    return TextCodec::GbkToUtf8(VariablesFile::PathFor(Profile->Paths.Folder(), Profile->Paths.BaseName()));
}

bool ConsoleDlg::LoadVariablesFile(const std::string& path)
{
    return VariablesFile::Load(Variables, path);
}

// A failure is reported here, so the caller needs only the result to decide how to go on.
bool ConsoleDlg::SaveVariablesFile(const std::string& path)
{
    std::string error;
    if (VariablesFile::Save(Variables, path, &error))
        return true;
    // Print takes this line in GBK; for standard error it is converted to UTF-8 below.
    const std::string line = "【系统】保存变量文件失败：" + error + "\n";
    Print(line);
    // At exit the window is going away: standard error still reaches a person.
    std::fputs(TextCodec::GbkToUtf8(line).c_str(), stderr);
    return false;
}

}  // namespace pellor
