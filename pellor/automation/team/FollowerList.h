#pragma once
// The leader's followers, built by "!lead", and the leader-mode switch.
// Worker and trigger threads forward through the list while the window's
// thread may rebuild it, so it is read and replaced under a lock.
#include "pellor/automation/team/RemoteClient.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace pellor {

class FollowerList {
public:
    // The argument of "!lead" (after its sixth byte); the line to print.
    std::string Lead(const std::string& argument, const std::string& ownAccount, const std::string& folder);
    bool LeaderMode() const { return leaderMode_; }
    std::vector<RemoteClient> Followers() const;
    // Each follower that still answers, in list order: the list as it was
    // when the walk began, whatever "!lead" does meanwhile.
    void ForEachLive(const std::function<void(const RemoteClient&)>& call) const;

private:
    void Replace(std::vector<RemoteClient> followers);

    mutable std::mutex lock_;
    std::vector<RemoteClient> followers_;
    std::atomic<bool> leaderMode_{false};
};

}  // namespace pellor
