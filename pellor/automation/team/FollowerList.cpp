#include "pellor/automation/team/FollowerList.h"

#include "pellor/patterns/SplitString.h"
#include "pellor/automation/interpreter/CommandText.h"

namespace pellor {

std::string FollowerList::Lead(const std::string& argument, const std::string& ownAccount, const std::string& folder)
{
    if (argument.empty() || CommandText::EqualsNoCase(argument, "none")) {
        Replace({});
        return "领队模式：关\n";
    }
    std::vector<std::string> accounts;
    SplitString(argument, accounts, ',');
    // Built apart: finding each copy waits for it, and the old list serves meanwhile.
    std::vector<RemoteClient> followers;
    std::string kept;
    for (const std::string& account : accounts) {
        if (account.empty() || account == ownAccount)
            continue;
        RemoteClient client;
        if (!client.AttachByAccount(folder, account))
            continue;
        followers.push_back(client);
        kept += (kept.empty() ? "" : ",") + account;
    }
    const bool none = followers.empty();
    Replace(std::move(followers));
    return none ? "领队模式：无可用目标\n" : "领队模式：" + kept + "\n";
}

void FollowerList::Replace(std::vector<RemoteClient> followers)
{
    std::lock_guard<std::mutex> hold(lock_);
    leaderMode_ = !followers.empty();
    followers_ = std::move(followers);
}

std::vector<RemoteClient> FollowerList::Followers() const
{
    std::lock_guard<std::mutex> hold(lock_);
    return followers_;
}

void FollowerList::ForEachLive(const std::function<void(const RemoteClient&)>& call) const
{
    // Requests of other copies are served while each follower is waited for,
    // and a "!lead" among them rebuilds the list: walk the list as it was.
    for (const RemoteClient& follower : Followers())
        if (follower.IsAlive())
            call(follower);
}

}  // namespace pellor
