#include "kestrin/social/FriendBook.h"

#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/game/PendingTell.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/WorldObject.h"
#include "platform/profile/AsciiFold.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <cstdio>
#include <map>

namespace {

std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

void MarkPending(std::string_view id, std::string_view name)
{
    PendingTellFrom = DecimalText::ToInt32(id);
    TextCodec::CopyField(PendingTellName, sizeof PendingTellName, name);
}

// Verbs whose label is known; others show as themselves.
const std::map<std::string, const char*>& EmoteTable()
{
    static const std::map<std::string, const char*> table = {
        {"accuse", "指责"}, {"admire", "仰慕"}, {"admire1", "仰慕"}, {"admire2", "仰慕"},
        {"agree", "同意"}, {"angry", "生气"}, {"applaud", "鼓掌"}, {"beg", "乞求"},
        {"blush", "脸红"}, {"bow", "鞠躬"}, {"bye", "再见"}, {"byebye", "拜拜"},
        {"comfort", "安慰"}, {"cry", "哭泣"}, {"dance", "跳舞"}, {"faint", "晕倒"},
        {"flower", "送花"}, {"giggle", "傻笑"}, {"goodbye", "告别"}, {"grin", "咧嘴笑"},
        {"haha", "大笑"}, {"handshake", "握手"}, {"hi", "招呼"}, {"hug", "拥抱"},
        {"kiss", "亲吻"}, {"laugh", "大笑"}, {"nod", "点头"}, {"redlamp1", "红灯"},
        {"redlamp2", "红灯"}, {"redlamp3", "红灯"}, {"redlamp4", "红灯"}, {"shrug", "耸肩"},
        {"sigh", "叹气"}, {"smile", "微笑"}, {"smirk", "得意笑"}, {"sorry", "道歉"},
        {"spank", "打屁股"}, {"spank1", "打屁股"}, {"thank", "感谢"}, {"tigermount1", "骑虎"},
        {"tigermount2", "骑虎"}, {"tigermount3", "骑虎"}, {"tigermount4", "骑虎"},
        {"watermelon", "西瓜"}, {"watermelon1", "西瓜"}, {"watermelon2", "西瓜"}, {"wave", "挥手"},
        {"welcome", "欢迎"}, {"yawn", "打哈欠"}, {"zzz", "入睡"},
    };
    return table;
}

} // namespace

const FriendBook::Entry* FriendBook::FindTellDialogs(std::string_view id) const
{
    for (const Entry& e : entries_)
        if (AsciiFold::Equal(e.id, id))
            return &e;
    return nullptr;
}

bool FriendBook::AddFriendDialogs(const GameSession& session, const WorldObject& friendObject)
{
    if (&friendObject == session.Player())
        return false;
    const std::string id = friendObject.GetString("user_id");
    if (FindTellDialogs(id))
        return false;
    entries_.push_back({TextCodec::Cut(friendObject.GetString("user_name"), 63), TextCodec::Cut(id, 31)});
    return true;
}

bool FriendBook::RemoveFriendDialogs(std::string_view id)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (AsciiFold::Equal(it->id, id)) {
            entries_.erase(it);
            return true;
        }
    return false;
}

bool FriendBook::QueueTell(std::string_view name, std::string_view id, std::string_view text)
{
    queue_.push_back(TellRecord::Make(name, id, text));
    return true;
}

bool FriendBook::HasUnreadTell(std::string_view id) const
{
    for (const TellRecord& r : queue_)
        if (AsciiFold::Equal(r.Id(), id))
            return true;
    return false;
}

bool FriendBook::HasShowableTell() const
{
    for (const TellRecord& r : queue_)
        if (FindTellDialogs(r.Id()))
            return true;
    return false;
}

bool FriendBook::TakeNextTell(std::string_view id, TellRecord& out)
{
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (!AsciiFold::Equal(it->Id(), id))
            continue;
        if (!FindTellDialogs(id))
            return false;
        out = *it;
        queue_.erase(it);
        PendingTellFrom = 0;
        return true;
    }
    return false;
}

bool FriendBook::AppendTellRecord(std::string_view name, std::string_view id, std::string_view text) const
{
    return history_.Append(id, TellRecord::Make(name, id, text));
}

bool FriendBook::ReceiveTell(std::string_view senderId, std::string_view senderName, std::string_view text)
{
    if (!FindTellDialogs(senderId))
        return false;
    QueueTell(senderName, senderId, text);
    AppendTellRecord(senderName, senderId, text);
    MarkPending(senderId, senderName);
    return true;
}

std::vector<FriendBook::Row> FriendBook::FriendRows(GameSession& session)
{
    std::vector<Row> rows;
    const std::string rule(46, '-');
    char title[64];
    std::snprintf(title, sizeof title, "好友名单：(%ld人)", static_cast<long>(session.FriendIds().size()));
    rows.push_back({title, 0, {}});
    rows.push_back({rule, 0, {}});
    rows.push_back({"    头衔      姓名", 0, {}});
    rows.push_back({rule, 0, {}});
    for (int32_t id : session.FriendIds()) {
        WorldObject* object = session.FindObject(id);
        if (!object)
            continue;
        const std::string plainId = TextCodec::Cut(object->GetString("user_id"), 39);
        const std::string idText = plainId.empty() ? std::string() : "(" + plainId + ")";
        const std::string namePart = TextCodec::Cut(object->GetString("user_name") + idText, 79);
        if (plainId.empty())
            continue;
        if (object->GetInt("has_add") == 0) {
            object->SetInt("has_add", 1);
            AddFriendDialogs(session, *object);
        }
        std::string text = Padded(object->GetString("rank"), 12) + Padded(namePart, 18);
        if (HasUnreadTell(plainId)) {
            text += " (*)";
            MarkPending(plainId, object->GetString("user_name"));
        }
        rows.push_back({TextCodec::Cut(text, 254), object->GetInt("object"), {}});
    }
    return rows;
}

std::vector<FriendBook::Row> FriendBook::EmoteRows(const GameSession& session)
{
    std::vector<Row> rows;
    for (const auto& [verb, unused] : session.EmoteList()) {
        if (rows.size() >= kEmoteRowsMax)
            break;
        if (verb.empty())
            continue;
        rows.push_back({TextCodec::Cut(EmoteLabel(verb), 254), 0, TextCodec::Cut(verb, 19)});
    }
    return rows;
}

std::string FriendBook::EmoteLabel(std::string_view verb)
{
    if (verb.empty())
        return {};
    auto it = EmoteTable().find(AsciiFold::Lower(verb));
    return it == EmoteTable().end() ? std::string(verb) : std::string(it->second);
}
