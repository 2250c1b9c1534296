/*
 * Finds other running copies by asking sockets for their account, then sends a request and waits
 * for its answer. A client holds only a path and an account, so each call names the socket afresh,
 * and a copy that has gone shows up as a call without an answer.
 */
#include "pellor/automation/team/RemoteClient.h"

#include "platform/ipc/IpcEndpoint.h"

namespace pellor {
using namespace ::platform;

namespace {

bool AnswersAs(const std::string& path, const std::string& account)
{
    const auto answer = IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kQueryAccount), RemoteClient::kQueryTimeoutMs);
    return answer && answer->result == 1 && answer->text == account;
}

int Result(const std::string& path, const IpcMessage& message)
{
    if (path.empty())
        return 2;
    const auto answer = IpcEndpoint::Send(path, message, RemoteClient::kTimeoutMs);
    return answer ? int(answer->result) : 2;
}

} // namespace

std::string RemoteClient::FindClientWindow(const std::string& folder, const std::string& account)
{
    // Sockets are asked one after another, and a silent one can cost up to 2000 ms: three before
    // the right one may take six seconds.
    for (const std::string& path : IpcEndpoint::List(folder))
        if (AnswersAs(path, account))
            return path;
    return {};
}

int RemoteClient::SendToAccountWindow(const std::string& folder, const std::string& account, const std::string& text,
                                      int wparam)
{
    const std::string path = FindClientWindow(folder, account);
    if (path.empty())
        return 2;
    // Any answer counts as done: a copy answering 5 still gives 1 here, where SendScriptCommand
    // would return the 5.
    const auto answer = IpcEndpoint::Send(path, IpcMessage::Make(IpcMessage::kRemoteCommand, text, wparam), kTimeoutMs);
    return answer ? 1 : 2;
}

void RemoteClient::Attach(const std::string& socketPath, const std::string& account)
{
    path_ = socketPath;
    account_ = account;
}

bool RemoteClient::AttachByAccount(const std::string& folder, const std::string& account)
{
    // A failed search still stores the account but leaves the path empty, so later sends return 2
    // without waiting.
    Attach(FindClientWindow(folder, account), account);
    return !path_.empty();
}

bool RemoteClient::IsAlive() const
{
    return !path_.empty() && AnswersAs(path_, account_);
}

void RemoteClient::ClickQuickButton(int index) const
{
    if (index < 0 || index > 11)
        return;
    Result(path_, IpcMessage::Make(IpcMessage::kClickQuickButton, {}, index));
}

void RemoteClient::RunMenuItem(const std::string& text) const
{
    Result(path_, IpcMessage::Make(IpcMessage::kRunMenuItem, text));
}

int RemoteClient::SendScriptCommand(const std::string& text, int wparam) const
{
    return Result(path_, IpcMessage::Make(IpcMessage::kRemoteCommand, text, wparam));
}

int RemoteClient::SendServerLine(const std::string& text) const
{
    return Result(path_, IpcMessage::Make(IpcMessage::kRemoteSend, text));
}

void RemoteClient::SelectTarget(int64_t id) const
{
    // An id of -1 goes out as flag 1 with id -1; 0x123456789 goes out as flag 0 with the whole
    // 64-bit value.
    Result(path_, IpcMessage::Make(IpcMessage::kSelectTarget, {}, id < 0 ? 1 : 0, id));
}

}  // namespace pellor
