#pragma once
// The leader's followers, built by "!lead", and the leader-mode switch.
#include "pellor/automation/team/RemoteClient.h"

#include <functional>
#include <string>
#include <vector>

class FollowerList {
public:
    // The argument of "!lead" (after its sixth byte); the line to print.
    std::string Lead(const std::string& argument, const std::string& ownAccount, const std::string& folder);
    bool LeaderMode() const { return leaderMode_; }
    const std::vector<RemoteClient>& Followers() const { return followers_; }
    // Each follower that still answers, in list order: the list as it was
    // when the walk began, whatever "!lead" does meanwhile.
    void ForEachLive(const std::function<void(const RemoteClient&)>& call) const;

private:
    std::vector<RemoteClient> followers_;
    bool leaderMode_ = false;
};
