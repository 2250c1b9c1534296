#pragma once
// One follower: another running copy of this user, reached through its
// socket in the copies' folder and known by its login account.
#include <cstdint>
#include <string>

namespace pellor {

class RemoteClient {
public:
    static constexpr int kTimeoutMs = 10000;
    static constexpr int kQueryTimeoutMs = 2000;

    // The socket of the first copy in the folder whose account is the same
    // text, or "" when none answers so.
    static std::string FindClientWindow(const std::string& folder, const std::string& account);
    // 1 done, 2 when no copy answers with that account or it did not answer.
    static int SendToAccountWindow(const std::string& folder, const std::string& account, const std::string& text,
                                   int wparam);

    void Attach(const std::string& socketPath, const std::string& account);
    bool AttachByAccount(const std::string& folder, const std::string& account);
    const std::string& GetWindow() const { return path_; }
    const std::string& Account() const { return account_; }
    // The copy still answers, with the account it was attached by.
    bool IsAlive() const;

    // index 0..11; others do nothing.
    void ClickQuickButton(int index) const;
    void RunMenuItem(const std::string& text) const;
    // The follower's interpreter result, 2 when it was not reached.
    int SendScriptCommand(const std::string& text, int wparam) const;
    int SendServerLine(const std::string& text) const;
    // A negative id: the follower's own character.
    void SelectTarget(int64_t id) const;

private:
    std::string path_;
    std::string account_;
};

}  // namespace pellor
