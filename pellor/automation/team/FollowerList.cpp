#include "pellor/automation/team/FollowerList.h"

#include "pellor/automation/SplitString.h"
#include "pellor/automation/interpreter/CommandText.h"

std::string FollowerList::Lead(const std::string& argument, const std::string& ownAccount, const std::string& folder)
{
    followers_.clear();
    if (argument.empty() || CommandText::EqualsNoCase(argument, "none")) {
        leaderMode_ = false;
        return "领队模式：关\n";
    }
    std::vector<std::string> accounts;
    SplitString(argument, accounts, ',');
    std::string kept;
    for (const std::string& account : accounts) {
        if (account.empty() || account == ownAccount)
            continue;
        RemoteClient client;
        if (!client.AttachByAccount(folder, account))
            continue;
        followers_.push_back(client);
        kept += (kept.empty() ? "" : ",") + account;
    }
    if (followers_.empty()) {
        leaderMode_ = false;
        return "领队模式：无可用目标\n";
    }
    leaderMode_ = true;
    return "领队模式：" + kept + "\n";
}

void FollowerList::ForEachLive(const std::function<void(const RemoteClient&)>& call) const
{
    // Requests of other copies are served while each follower is waited for,
    // and a "!lead" among them rebuilds the list: walk the list as it was.
    const std::vector<RemoteClient> followers = followers_;
    for (const RemoteClient& follower : followers)
        if (follower.IsAlive())
            call(follower);
}
