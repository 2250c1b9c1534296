// Team-leader control bound to the console: this copy's socket answers the
// other copies, and a leading copy hands typed lines, server lines, quick
// buttons and targets to its followers.
#include "pellor/console/ConsoleDlg.h"

#include "pellor/patterns/SplitString.h"
#include "pellor/automation/team/FollowerList.h"
#include "pellor/actionmenu/ActionMenu.h"
#include "pellor/console/QuickButton.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/ipc/IpcEndpoint.h"
#include "platform/ipc/IpcFolder.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"

#include <QAction>
#include <QPushButton>
#include <QSocketNotifier>

namespace pellor {
using namespace ::platform;

namespace {

// Links the running copies of the program through an IPC endpoint in a common folder. Requests
// from other copies arrive in OnCopyRequest, while the forwarding methods walk Team's live
// followers. RemoteDepth joins the two directions: while a request is being handled, forwarding to
// followers is held back, so a command can't circle between copies. CopiesFolder is filled by
// OpenCopiesEndpoint, which therefore has to run before !lead or !tell can reach anyone.
constexpr const char* kCopiesFolderName = "pellor-copies";

// Counts a request of another copy for as long as it is handled.
struct RemoteScope {
    // A count and not a flag, because one request can arrive while another is handled: it goes 1,
    // 2, 1, 0, and forwarding stays off until the outer one ends. The destructor lowers it on
    // every way out.
    explicit RemoteScope(std::atomic<int>& depth) : depth_(depth) { ++depth_; }
    ~RemoteScope() { --depth_; }
    std::atomic<int>& depth_;
};

} // namespace

void ConsoleDlg::CloseCopiesEndpoint()
{
    // The notifier goes first, as it watches a descriptor that belongs to the endpoint and must
    // not outlive it.
    delete CopiesNotifier;
    CopiesNotifier = nullptr;
    Copies.reset();
}

bool ConsoleDlg::OpenCopiesEndpoint()
{
    if (!Team)
        Team = std::make_shared<FollowerList>();
    // Hooked up before the endpoint is tried, so the buttons are set even if opening fails. The
    // cast also passes over empty slots.
    for (int i = 0; i < kQuickButtonCount; ++i)
        if (auto* button = dynamic_cast<QuickButton*>(QuickButtons[i]))
            button->Pressed = [this](int id) { OnFollowerQuickButton(id); };
    std::string error;
    CopiesFolder = IpcFolder::Ensure(kCopiesFolderName, &error);
    Copies = std::make_shared<IpcEndpoint>();
    // An empty folder stops the test before Open is called; error then holds what Ensure reported.
    if (CopiesFolder.empty() ||
        !Copies->Open(CopiesFolder, [this](const IpcMessage& m) { return OnCopyRequest(m); }, &error)) {
        // The copy plays alone: no leader can reach it and it leads no one.
        Print("【系统】无法建立与其他客户端的连接：" + TextCodec::Utf8ToGbk(error) + "\n");
        Copies.reset();
        return false;
    }
    CopiesNotifier = new QSocketNotifier(Copies->ReadyFd(), QSocketNotifier::Read, this);
    // A weak pointer, so the handler doesn't keep a closed endpoint alive. The lock inside holds
    // it for the length of ServePending, even if a request closes the endpoint meanwhile.
    std::weak_ptr<IpcEndpoint> endpoint = Copies;
    QObject::connect(CopiesNotifier, &QSocketNotifier::activated, this, [endpoint] {
        if (auto open = endpoint.lock())
            open->ServePending();
    });
    return true;
}

// The result is 0 for a request that is refused or unknown; otherwise it is 1 or what the called
// handler returns.
IpcAnswer ConsoleDlg::OnCopyRequest(const IpcMessage& m)
{
    // Refuses requests once the window is being torn down, before any other member is touched.
    if (Destroyed)
        return {0, {}};
    RemoteScope scope(RemoteDepth);
    switch (m.type) {
    case IpcMessage::kQueryAccount:
        return {1, OnQueryAccount()};
    case IpcMessage::kRemoteCommand:
        // Private messages and commands share one message type, and only lparam tells them apart.
        if (m.lparam == kTellMessage) {
            // A private message is shown as it came, never run as a command.
            Print(m.text + "\n");
            return {1, {}};
        }
        return {OnRemoteCommand(m.wparam, m.text), {}};
    case IpcMessage::kRemoteSend:
        return {OnRemoteSend(m.text), {}};
    case IpcMessage::kSelectTarget:
        return {OnRemoteSelectTarget(m.wparam, m.lparam), {}};
    case IpcMessage::kClickQuickButton:
        // The index comes from another copy, so it is checked before use. The answer is 1 even if
        // no button was pressed.
        if (m.wparam >= 0 && m.wparam < kQuickButtonCount && QuickButtons[m.wparam])
            QuickButtons[m.wparam]->click();
        return {1, {}};
    case IpcMessage::kRunMenuItem:
        // Items are found by caption, so the copies must agree on the labels. OnReloadScript sends
        // 重载脚本, which has to stay equal to the label given in BuildMenuBar.
        for (const auto& [id, action] : MenuItems)
            if (action && QtText::ToGbk(action->text()) == m.text) {
                OnMenuCommand(id);
                return {1, {}};
            }
        return {0, {}};
    case IpcMessage::kQueryActionMenu: {
        std::string answer;
        // wparam is the room the asker has. A negative value is refused before the cast, which
        // would turn it into a huge size.
        if (m.wparam < 0 || !OnActionMenuTextRequest(std::size_t(m.wparam), answer))
            return {0, {}};
        return {1, answer};
    }
    default:
        return {0, {}};
    }
}

void ConsoleDlg::LeadCommand(const std::string& command)
{
    if (!Team)
        Team = std::make_shared<FollowerList>();
    // "!lead " takes six characters, so "!lead abc" gives "abc"; a shorter command gives an empty
    // argument.
    const std::string argument = command.size() > 6 ? command.substr(6) : std::string();
    Print(Team->Lead(argument, Profile ? Profile->Id : std::string(), CopiesFolder));
}

void ConsoleDlg::TellCommand(const std::string& command)
{
    const std::size_t comma = command.find(',');
    if (comma == std::string::npos) {
        Print("!tell命令格式错误。\n");
        return;
    }
    // In "!tell abc,hi, you" the first comma is at 9, so the account is the three characters from
    // 6, "abc". Later commas stay in the message.
    const std::string account = comma > 6 ? command.substr(6, comma - 6) : std::string();
    const std::string message = command.substr(comma + 1);
    const std::string line = "$HIG【私聊】" + Player.Name + "(" + Player.IdText + ")告诉你：" + message;
    RemoteClient target;
    // 2 stands for not delivered. It becomes 1 only if the account is found and its copy answers 1
    // within the time limit.
    int result = 2;
    if (!CopiesFolder.empty() && target.AttachByAccount(CopiesFolder, account)) {
        const auto answer = IpcEndpoint::Send(target.GetWindow(),
                                              IpcMessage::Make(IpcMessage::kRemoteCommand, line, 1, kTellMessage),
                                              RemoteClient::kTimeoutMs);
        result = answer && answer->result == 1 ? 1 : 2;
    }
    if (result != 1)
        Print("!tell目标不存在。\n");
    else
        Print("$HIG【私聊】你告诉" + account + "：" + message + "。\n");
}

// Leader mode is not tested here; the callers do that. A line containing !lead stays in this copy.
void ConsoleDlg::ForwardToFollowers(const std::string& line)
{
    if (!Team || RemoteDepth > 0 || line.find("!lead") != std::string::npos)
        return;
    std::vector<std::string> parts;
    // Followers get the commands singly: "a;b" is sent as "a" and then "b" to one follower before
    // the next one's turn.
    SplitString(line, parts, ';');
    Team->ForEachLive([&](const RemoteClient& follower) {
        for (const std::string& part : parts)
            follower.SendScriptCommand(part, 0);
    });
}

// The followers are served first; this copy then runs the whole line, not the split parts.
void ConsoleDlg::ForwardAndExecute(const std::string& command)
{
    if (Team && Team->LeaderMode())
        ForwardToFollowers(command);
    ExecuteCommand(command, 0);
}

// Unlike ForwardToFollowers, this tests leader mode itself and sends the text in one piece.
void ConsoleDlg::ForwardEach(const std::string& text, bool asServerLine)
{
    if (!Team || !Team->LeaderMode() || RemoteDepth > 0)
        return;
    Team->ForEachLive([&](const RemoteClient& follower) {
        if (asServerLine)
            follower.SendServerLine(text);
        else
            follower.SendScriptCommand(text, 0);
    });
}

void ConsoleDlg::ForwardAndSend(const std::string& line)
{
    // A !lead line is kept from the followers but still sent by this copy.
    if (line.find("!lead") == std::string::npos)
        ForwardEach(line, true);
    SendCommand(line);
}

void ConsoleDlg::TellFollowersTarget(int64_t id)
{
    if (!Team || !Team->LeaderMode() || RemoteDepth > 0)
        return;
    Team->ForEachLive([&](const RemoteClient& follower) { follower.SelectTarget(id); });
}

int ConsoleDlg::OnFollowerQuickButton(int controlId)
{
    // Followers get the index and not the control id: kQuickButtonFirstId + 3 is sent as 3, which
    // their OnCopyRequest uses directly in QuickButtons.
    const int index = controlId - kQuickButtonFirstId;
    if (!Team || !Team->LeaderMode() || RemoteDepth > 0 || index < 0 || index >= kQuickButtonCount)
        return 1;
    Team->ForEachLive([&](const RemoteClient& follower) { follower.ClickQuickButton(index); });
    return 1;
}

// The answer is the title and then the items, with a comma before each. An item whose command
// starts with '$' gets the first two characters of that command in front: title "Tom", "Look" with
// "$0x" and "Ask" with "ask" give "Tom,$0Look,Ask".
bool ConsoleDlg::OnActionMenuTextRequest(std::size_t size, std::string& answer) const
{
    if (!ActionPopup)
        return false;
    std::string text = ActionPopup->GetTitle();
    const std::vector<std::string> items = ActionPopup->GetItemTexts();
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::string key = ActionPopup->GetItemCommand(int32_t(i));
        text += ",";
        if (!key.empty() && key[0] == '$')
            text += key.substr(0, 2);
        text += items[i];
    }
    // One byte is counted for a terminating zero: 14 characters need a size of 15. If it doesn't
    // fit, answer is left untouched and nothing is cut short.
    if (text.size() + 1 > size)
        return false;
    answer = text;
    return true;
}

}  // namespace pellor
