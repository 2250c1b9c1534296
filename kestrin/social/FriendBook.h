#pragma once
// The friend page's model: which friends have a message dialog pair, the
// queue of unread private messages, and the rows of the friend and emote
// lists. Windows draw what it gives and call it on every click.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "kestrin/social/TellHistory.h"
#include "kestrin/social/TellRecord.h"

namespace kestrin {

class GameSession;
class WorldObject;

class FriendBook {
public:
    static constexpr std::size_t kEmoteRowsMax = 1024;

    struct Entry {
        std::string name;  // at most 63 bytes
        std::string id;    // at most 31 bytes; compared without regard to case
    };
    struct Row {
        std::string text;
        int32_t item = 0;     // object id; 0 title rows
        std::string verb;     // emote rows
    };

    explicit FriendBook(TellHistory history = TellHistory()) : history_(std::move(history)) {}

    const TellHistory& History() const { return history_; }
    void SetHistory(TellHistory history) { history_ = std::move(history); }

    // Dialog pairs.
    const Entry* FindTellDialogs(std::string_view id) const;
    bool AddFriendDialogs(const GameSession& session, const WorldObject& friendObject);
    bool RemoveFriendDialogs(std::string_view id);
    const std::vector<Entry>& Entries() const { return entries_; }

    // Unread messages.
    bool QueueTell(std::string_view name, std::string_view id, std::string_view text);
    bool HasUnreadTell(std::string_view id) const;
    // Takes the oldest queued message of that id when the id has an entry.
    bool TakeNextTell(std::string_view id, TellRecord& out);
    std::size_t UnreadCount() const { return queue_.size(); }
    // Some queued message belongs to a friend with a dialog pair.
    bool HasShowableTell() const;

    // A private message from the server: a friend's is queued and stored and
    // marks the pending tell (true); anyone else's is left to the caller.
    bool ReceiveTell(std::string_view senderId, std::string_view senderName, std::string_view text);
    bool AppendTellRecord(std::string_view name, std::string_view id, std::string_view text) const;

    // The friend list (adds dialog pairs for new friends, sets the pending
    // tell for a friend with unread messages) and the emote list.
    std::vector<Row> FriendRows(GameSession& session);
    static std::vector<Row> EmoteRows(const GameSession& session);
    static std::string EmoteLabel(std::string_view verb);

private:
    TellHistory history_;
    std::vector<Entry> entries_;
    std::deque<TellRecord> queue_;
};

}  // namespace kestrin
