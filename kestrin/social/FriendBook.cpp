/*
 * Decides which private messages the client keeps and builds the text rows of the friend and emote
 * lists. A message is accepted only if its sender has an entry in entries_; FriendRows creates
 * those entries while it builds the list, so a friend's messages are refused until that has run or
 * AddFriendDialogs was called. An accepted message goes into queue_ and the history, and
 * TakeNextTell later removes it from the queue. The globals PendingTellFrom and PendingTellName
 * carry the sender to be noticed next. Ids are compared without regard to ASCII case throughout.
 */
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

namespace kestrin {
using namespace ::platform;

namespace {

// Width counts bytes, not characters. Text that is already wide enough is returned uncut, so it
// pushes the next column to the right: "abc" at width 12 gets 9 blanks, a text of 14 bytes gets
// none.
std::string Padded(const std::string& text, std::size_t width)
{
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// There is one pending slot, so a later call replaces the sender marked before. The id is stored
// as a number, the name is limited to the size of its buffer.
void MarkPending(std::string_view id, std::string_view name)
{
    PendingTellFrom = DecimalText::ToInt32(id);
    TextCodec::CopyField(PendingTellName, sizeof PendingTellName, name);
}

// The emote verbs the game knows, with their labels; any other verb shows
// as itself.
const std::map<std::string, const char*>& EmoteTable()
{
    // Built on the first call and kept, so the returned reference stays valid. Keys must be lower
    // case, because EmoteLabel lowers the verb before looking it up. Several verbs share a label,
    // such as admire, admire1 and admire2, so a verb cannot be recovered from its label; rows
    // carry both.
    static const std::map<std::string, const char*> table = {
        {"accuse", "指责"}, {"addoil", "加油"}, {"admire", "仰慕"}, {"admire1", "仰慕"}, {"admire2", "仰慕"},
        {"admit", "承认"}, {"agree", "同意"}, {"ah", "啊呀"}, {"amarry", "求婚"}, {"angry", "生气"},
        {"anniversary", "纪念"}, {"applaud", "鼓掌"}, {"aunt", "阿姨"}, {"bad", "坏笑"}, {"bad1", "坏笑"},
        {"bao", "抱抱"}, {"beauty", "美女"}, {"beg", "乞求"}, {"benger", "笨哥"}, {"bite", "咬人"}, {"blook", "白眼"},
        {"blush", "脸红"}, {"boat", "划船"}, {"bored", "无聊"}, {"boss", "老大"}, {"bow", "鞠躬"}, {"brag", "吹牛"},
        {"brother", "兄弟"}, {"buddhi", "念佛"}, {"bug", "臭虫"}, {"bug1", "臭虫"}, {"bye", "再见"}, {"byebye", "拜拜"},
        {"callname", "点名"}, {"careful", "小心"}, {"chitchat", "闲聊"}, {"choupai", "臭牌"}, {"claw", "抓挠"},
        {"club", "棒打"}, {"cold", "冷淡"}, {"comfort", "安慰"}, {"comfort1", "安慰"}, {"comfort2", "安慰"},
        {"congra", "祝贺"}, {"consider", "考虑"}, {"cook", "下厨"}, {"corpse", "装死"}, {"courage", "鼓励"},
        {"courage1", "鼓励"}, {"crab", "横行"}, {"crazy", "发疯"}, {"cry", "哭泣"}, {"cry1", "哭泣"}, {"cu", "回见"},
        {"cuo", "搓手"}, {"curtain", "谢幕"}, {"cut", "切切"}, {"cut1", "切切"}, {"dad", "老爸"}, {"damn", "该死"},
        {"dance", "跳舞"}, {"date", "约会"}, {"deadlove", "殉情"}, {"die", "去死"}, {"disapp", "失望"},
        {"disapp1", "失望"}, {"diuren", "丢人"}, {"divorce", "离婚"}, {"dog", "小狗"}, {"done", "搞定"},
        {"doubt", "怀疑"}, {"doufu", "豆腐"}, {"drinkcup", "干杯"}, {"drug", "下药"}, {"duck", "鸭子"}, {"dunno", "不知"},
        {"dunno1", "不知"}, {"eat1", "吃饭"}, {"eating", "吃饭"}, {"en", "嗯嗯"}, {"escape", "逃跑"}, {"face", "鬼脸"},
        {"faint", "晕倒"}, {"fat", "胖子"}, {"fear", "害怕"}, {"fire", "放火"}, {"flirt", "调情"}, {"flirt1", "调情"},
        {"flower", "送花"}, {"flying", "飞翔"}, {"follow", "跟随"}, {"fool", "傻瓜"}, {"fool1", "傻瓜"}, {"foot", "踢脚"},
        {"forgive", "原谅"}, {"getout", "滚开"}, {"ghostlove", "鬼恋"}, {"gift", "送礼"}, {"giggle", "傻笑"},
        {"goaway", "走开"}, {"goeat", "去吃"}, {"gongxi", "恭喜"}, {"good", "好啊"}, {"goodbye", "告别"},
        {"goodkid", "乖孩子"}, {"grandma", "奶奶"}, {"grin", "咧嘴"}, {"grpfight", "群殴"}, {"guazi", "瓜子"},
        {"gun", "开枪"}, {"haha", "大笑"}, {"hammer", "锤子"}, {"hammer1", "锤子"}, {"hammer2", "锤子"},
        {"handshake", "握手"}, {"handsome", "帅哥"}, {"happy", "高兴"}, {"happy1", "高兴"}, {"hate", "憎恨"},
        {"heart", "爱心"}, {"heart1", "爱心"}, {"hehe", "呵呵"}, {"heihei", "嘿嘿"}, {"heng", "哼哼"}, {"heng1", "哼哼"},
        {"here", "在此"}, {"hero", "英雄"}, {"hi", "招呼"}, {"highhand", "高手"}, {"hippo", "河马"}, {"history", "往事"},
        {"hkiss", "吻手"}, {"hmm", "嗯哼"}, {"holdon", "等等"}, {"homework", "作业"}, {"hug", "拥抱"}, {"humble", "谦虚"},
        {"idle", "发呆"}, {"inn", "客栈"}, {"innocent", "无辜"}, {"interest", "有趣"}, {"jing", "吃惊"},
        {"joycup", "举杯"}, {"joythank", "谢谢"}, {"joythank1", "谢谢"}, {"jump", "跳跃"}, {"kick", "踢人"},
        {"kick1", "踢人"}, {"kick2", "踢人"}, {"killair", "杀气"}, {"kiss", "亲吻"}, {"kiss1", "亲吻"}, {"kkkil", "砍杀"},
        {"knee", "跪下"}, {"knife", "飞刀"}, {"lag", "卡了"}, {"lag1", "卡了"}, {"lama", "喇嘛"}, {"lasa", "拉萨"},
        {"laugh", "大笑"}, {"laughproud", "狂笑"}, {"lazy", "懒惰"}, {"lean", "依偎"}, {"lick", "舔舔"}, {"life", "人生"},
        {"love", "爱慕"}, {"love1", "爱慕"}, {"lovelook", "含情"}, {"lover", "情人"}, {"loveshoe", "绣鞋"},
        {"lstory", "情话"}, {"magic", "魔术"}, {"maimai", "卖卖"}, {"makeup", "化妆"}, {"mapi", "马屁"},
        {"mapi1", "马屁"}, {"mapi2", "马屁"}, {"marriage", "成亲"}, {"massage", "按摩"}, {"mazi", "麻子"}, {"me", "自我"},
        {"meeting", "开会"}, {"mian", "面子"}, {"mo", "摸摸"}, {"mo97", "摸摸"}, {"myfault", "我错"}, {"mygod", "天哪"},
        {"nali", "哪里"}, {"newyear", "新年"}, {"nigu", "尼姑"}, {"nip", "捏人"}, {"no", "不要"}, {"nocloth", "无衣"},
        {"nocry", "别哭"}, {"nod", "点头"}, {"nofear", "不怕"}, {"nogig", "别笑"}, {"nomatch", "不配"}, {"nono", "不不"},
        {"nonsense", "胡说"}, {"noshame", "无耻"}, {"noway", "没门"}, {"oath", "发誓"}, {"oh", "哦哦"}, {"ok", "好的"},
        {"over", "完了"}, {"pa", "怕怕"}, {"pai", "拍手"}, {"pain", "痛苦"}, {"pain2", "痛苦"}, {"papaya", "木瓜"},
        {"pat", "拍拍"}, {"pat1", "拍拍"}, {"peace", "和平"}, {"pei", "呸"}, {"pig", "猪头"}, {"piggy", "小猪"},
        {"pk", "决斗"}, {"poem", "吟诗"}, {"poem3", "吟诗"}, {"points", "指点"}, {"poke", "戳戳"}, {"poke1", "戳戳"},
        {"poor", "可怜"}, {"poor1", "可怜"}, {"praise", "称赞"}, {"praise1", "称赞"}, {"pretty", "漂亮"},
        {"protect", "保护"}, {"protect1", "保护"}, {"puke", "呕吐"}, {"push", "推人"}, {"qmarry", "求亲"},
        {"qmarry1", "求亲"}, {"quick", "快点"}, {"rabbit", "兔子"}, {"rabbit2", "兔子"}, {"raise", "举手"},
        {"rascal", "流氓"}, {"redlamp1", "红灯"}, {"redlamp2", "红灯"}, {"redlamp3", "红灯"}, {"redlamp4", "红灯"},
        {"regard", "问候"}, {"rhero", "大侠"}, {"rich", "富翁"}, {"rob", "抢劫"}, {"rob1", "抢劫"}, {"rose", "玫瑰"},
        {"rou", "揉揉"}, {"saosao", "嫂嫂"}, {"seal", "封口"}, {"secret", "秘密"}, {"seduce", "引诱"},
        {"shajiabang1", "沙家浜"}, {"shake", "摇头"}, {"shameless", "无耻"}, {"shameless1", "无耻"},
        {"shameless2", "无耻"}, {"shout", "大喊"}, {"shrug", "耸肩"}, {"shutup", "闭嘴"}, {"shutup1", "闭嘴"},
        {"shy", "害羞"}, {"sigh", "叹气"}, {"sigh1", "叹气"}, {"sign1", "签名"}, {"sign2", "签名"}, {"sing", "唱歌"},
        {"sing2", "唱歌"}, {"sing3", "唱歌"}, {"sister", "妹妹"}, {"sister1", "姐姐"}, {"slap", "耳光"},
        {"slapsb", "掌掴"}, {"slash", "劈砍"}, {"slogan", "口号"}, {"slogan2", "口号"}, {"slogan3", "口号"},
        {"smash", "砸人"}, {"smell", "闻闻"}, {"smile", "微笑"}, {"smirk", "得意笑"}, {"sneer", "冷笑"}, {"sorry", "道歉"},
        {"soup", "喝汤"}, {"spank", "打屁股"}, {"spank1", "打屁股"}, {"stare", "瞪眼"}, {"stingy", "小气"},
        {"story", "讲故事"}, {"stuff", "塞物"}, {"sweat", "流汗"}, {"talk", "聊天"}, {"tan", "叹息"}, {"taoyan", "讨厌"},
        {"taste", "品尝"}, {"taunt", "嘲讽"}, {"thank", "感谢"}, {"thumb", "称赞"}, {"tickle", "挠痒"},
        {"tigermount1", "骑虎"}, {"tigermount2", "骑虎"}, {"tigermount3", "骑虎"}, {"tigermount4", "骑虎"},
        {"tongxi", "同喜"}, {"touch", "抚摸"}, {"trip", "绊倒"}, {"ugly", "丑八怪"}, {"uncle", "叔叔"}, {"visit", "拜访"},
        {"wa", "哇哇"}, {"waggle", "摇摆"}, {"wait", "等待"}, {"wait2", "等待"}, {"wake", "叫醒"}, {"walkby", "路过"},
        {"wanfu", "万福"}, {"watermelon", "西瓜"}, {"watermelon1", "西瓜"}, {"watermelon2", "西瓜"}, {"wave", "挥手"},
        {"welcome", "欢迎"}, {"what", "什么"}, {"wizard", "巫师"}, {"wuwu", "呜呜"}, {"xbc97", "小白菜"}, {"xixi", "嘻嘻"},
        {"xu", "嘘声"}, {"yao", "想要"}, {"yawn", "打哈欠"}, {"yehua", "野花"}, {"zhu", "祝福"}, {"zhuyi", "注意"},
        {"zisha", "自杀"}, {"zzz", "入睡"},
    };
    return table;
}

} // namespace

// The pointer leads into entries_, so it must not be kept across AddFriendDialogs or
// RemoveFriendDialogs, which can move or erase the entries. Returns null when the id has no entry.
const FriendBook::Entry* FriendBook::FindTellDialogs(std::string_view id) const
{
    for (const Entry& e : entries_)
        if (AsciiFold::Equal(e.id, id))
            return &e;
    return nullptr;
}

bool FriendBook::AddFriendDialogs(const GameSession& session, const WorldObject& friendObject)
{
    // Compared by address: the player's own object never gets a dialog pair.
    if (&friendObject == session.Player())
        return false;
    const std::string id = friendObject.GetString("user_id");
    // Keeps ids unique, which lets the lookup and the removal stop at the first match.
    if (FindTellDialogs(id))
        return false;
    entries_.push_back({TextCodec::Cut(friendObject.GetString("user_name"), 63), TextCodec::Cut(id, 31)});
    return true;
}

// Only the entry goes. Queued messages of that id stay and still count as unread, but TakeNextTell
// refuses them while there is no entry. The object's has_add flag is not reset either, so
// FriendRows does not add the pair again while that flag is set.
bool FriendBook::RemoveFriendDialogs(std::string_view id)
{
    for (auto it = entries_.begin(); it != entries_.end(); ++it)
        if (AsciiFold::Equal(it->id, id)) {
            // The erase invalidates the iterator, so the loop must end here.
            entries_.erase(it);
            return true;
        }
    return false;
}

// Does not check for an entry; ReceiveTell does that before calling. Adding at the back keeps the
// order of arrival that TakeNextTell depends on.
bool FriendBook::QueueTell(std::string_view name, std::string_view id, std::string_view text)
{
    queue_.push_back(TellRecord::Make(name, id, text));
    return true;
}

// Looks at the queue alone, so it can be true for an id without an entry.
bool FriendBook::HasUnreadTell(std::string_view id) const
{
    for (const TellRecord& r : queue_)
        if (AsciiFold::Equal(r.Id(), id))
            return true;
    return false;
}

// True means TakeNextTell would succeed for at least one queued id, unlike a nonzero UnreadCount,
// which may consist of messages without an entry.
bool FriendBook::HasShowableTell() const
{
    for (const TellRecord& r : queue_)
        if (FindTellDialogs(r.Id()))
            return true;
    return false;
}

// Messages of other senders are passed over and keep their places: with A1, B1, A2 queued, asking
// for A gives A1 and leaves B1, A2.
bool FriendBook::TakeNextTell(std::string_view id, TellRecord& out)
{
    for (auto it = queue_.begin(); it != queue_.end(); ++it) {
        if (!AsciiFold::Equal(it->Id(), id))
            continue;
        // Without an entry the message stays queued and out is left untouched.
        if (!FindTellDialogs(id))
            return false;
        // Copied before the erase, which destroys the queued record.
        out = *it;
        queue_.erase(it);
        // Cleared whoever it named and even if more messages wait; the next FriendRows marks a
        // friend with unread messages again.
        PendingTellFrom = 0;
        return true;
    }
    return false;
}

// Filed under the id passed in, which for a received message is the sender's. The result is that
// of the history's append.
bool FriendBook::AppendTellRecord(std::string_view name, std::string_view id, std::string_view text) const
{
    return history_.Append(id, TellRecord::Make(name, id, text));
}

// Returns false before anything is queued, stored or marked, so the caller can treat the message
// as wholly unhandled.
bool FriendBook::ReceiveTell(std::string_view senderId, std::string_view senderName, std::string_view text)
{
    if (!FindTellDialogs(senderId))
        return false;
    QueueTell(senderName, senderId, text);
    // The result is not looked at: a message that could not be stored is still queued and shown as
    // unread.
    AppendTellRecord(senderName, senderId, text);
    MarkPending(senderId, senderName);
    return true;
}

// Building the rows also changes state: it adds dialog pairs, sets has_add on the objects and may
// move the pending mark. The rows are made afresh on each call.
std::vector<FriendBook::Row> FriendBook::FriendRows(GameSession& session)
{
    std::vector<Row> rows;
    const std::string rule(46, '-');
    char title[64];
    // Counts all friend ids, including those skipped below, so the number can be higher than the
    // friend rows that follow.
    std::snprintf(title, sizeof title, "好友名单：(%ld人)", static_cast<long>(session.FriendIds().size()));
    rows.push_back({title, 0, {}});
    rows.push_back({rule, 0, {}});
    rows.push_back({"    头衔      姓名", 0, {}});
    rows.push_back({rule, 0, {}});
    for (int32_t id : session.FriendIds()) {
        // A friend's id can be known while the session has no object for it; such a friend gets no
        // row.
        WorldObject* object = session.FindObject(id);
        if (!object)
            continue;
        const std::string plainId = TextCodec::Cut(object->GetString("user_id"), 39);
        const std::string idText = plainId.empty() ? std::string() : "(" + plainId + ")";
        const std::string namePart = TextCodec::Cut(object->GetString("user_name") + idText, 79);
        // Without an id neither a dialog pair nor unread messages could be matched to the friend,
        // so the row is left out.
        if (plainId.empty())
            continue;
        // The flag limits the attempt to once per object. It is set whatever AddFriendDialogs
        // answers, so a refused friend is not tried again on each redraw.
        if (object->GetInt("has_add") == 0) {
            object->SetInt("has_add", 1);
            AddFriendDialogs(session, *object);
        }
        // A name Li with id li7 gives "Li(li7)", 7 bytes, filled with 11 blanks to 18. With a rank
        // of at most 12 bytes the row is then 30 bytes long, and the unread mark follows there.
        std::string text = Padded(object->GetString("rank"), 12) + Padded(namePart, 18);
        if (HasUnreadTell(plainId)) {
            text += " (*)";
            // With several unread friends the last one in the order of FriendIds() stays marked,
            // since each call replaces the one before.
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
        // Tests the rows already made, so empty verbs do not use up the limit.
        if (rows.size() >= kEmoteRowsMax)
            break;
        if (verb.empty())
            continue;
        // The label is looked up with the full verb; only the copy kept in the row is cut. Item
        // stays 0 because an emote has no object.
        rows.push_back({TextCodec::Cut(EmoteLabel(verb), 254), 0, TextCodec::Cut(verb, 19)});
    }
    return rows;
}

std::string FriendBook::EmoteLabel(std::string_view verb)
{
    if (verb.empty())
        return {};
    // Only the lookup uses the lowered verb; an unknown one comes back in its own spelling. "HAHA"
    // finds haha and gives 大笑, while "Foo7" gives "Foo7".
    auto it = EmoteTable().find(AsciiFold::Lower(verb));
    return it == EmoteTable().end() ? std::string(verb) : std::string(it->second);
}

}  // namespace kestrin
