/*
 * Turns rooms, characters and tables into plain rows of text for the panels and dialogs. The
 * builders read named properties, format them and return new rows by value; nothing is kept
 * between calls. SkillList alone also needs the session, to look up skills. Shared helpers keep
 * the pages alike: StateTag marks characters on the scene and person pages, CarriedRow words an
 * object for both the item list and the trade dialog. Next to its text a row can carry an object
 * id or a key, by which a chosen row is traced back.
 */
#include "kestrin/menus/PageRows.h"

#include "kestrin/menus/MenuText.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/EquipSlotName.h"
#include "kestrin/session/model/Room.h"
#include "kestrin/session/model/RoomExit.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/ValueTree.h"
#include "kestrin/session/model/WorldObject.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <set>

namespace kestrin {
using namespace ::platform;

namespace {

const std::string kRule46(46, '-');

// Converts for the %ld conversions below: int32_t is not long on every platform, and a variadic
// call does not adjust the type.
long L(int32_t v)
{
    return static_cast<long>(v);
}

// An object without an id gets no parentheses at all, so its row does not end in an empty pair.
std::string IdText(const WorldObject& o)
{
    const std::string id = o.GetString("id");
    return id.empty() ? std::string() : "(" + id + ")";
}

// Keeps the mapped skills and drops the kinds they are mapped to. A skill mapped under several
// kinds is held once, and SkillList can test each skill without walking the map again.
std::set<std::string> MappedSkills(const Character& c)
{
    std::set<std::string> out;
    for (const auto& [kind, skill] : c.SkillMapTree().Strings())
        out.insert(skill);
    return out;
}

}  // namespace

// The first matching state wins, so the order of the tests is a ranking: a character that is both
// net_dead and idle is tagged 断线中. Without a state the result is empty and can be appended as it
// stands.
std::string PageRows::StateTag(const WorldObject& o, bool withMeditation)
{
    if (o.GetInt("net_dead") != 0)
        return "<断线中>";
    if (!o.GetString("disable").empty())
        return "<" + o.GetString("disable") + ">";
    if (o.GetInt("exercise") != 0)
        return "<打坐中>";
    if (withMeditation && o.GetInt("meditate") != 0)
        return "<冥思中>";
    if (o.GetInt("poison") != 0)
        return "<毒发中>";
    if (o.GetInt("idle") != 0)
        return "<发呆中>";
    return {};
}

// A normal room is one flat list in the order of its contents. A fight room is walked three times,
// once per section, so team and kind decide an object's place first and the contents order second.
PageRows::Rows PageRows::SceneList(const Room& room, const Character* player)
{
    Rows rows;
    if (room.GetInt("is_fightroom") == 0) {
        rows.push_back({MenuText::Format("场景：%s (双击出菜单)", room.DisplayName().c_str()), -1, {}});
        rows.push_back({kRule46, -1, {}});
        for (const WorldObject* o : room.Contents()) {
            std::string text;
            // A kind 4 object is worded here and does not reach the box or amount tests. A box
            // with an empty is_locked falls through and is listed like other objects.
            if (o->IsKind(4)) {
                const std::string title = o->GetString("title");
                text = title.empty() ? o->DisplayName() + IdText(*o) : title + " " + o->DisplayName() + IdText(*o);
                text += StateTag(*o, true);
            } else if (o->GetInt("is_box") != 0 && !o->GetString("is_locked").empty()) {
                text = o->DisplayName() + " <" + o->GetString("is_locked") + ">";
            } else if (o->GetInt("amount") > 1) {
                text = MenuText::Format("数量%d的%s%s", o->GetInt("amount"), o->DisplayName().c_str(), IdText(*o).c_str());
            } else {
                text = o->DisplayName() + IdText(*o);
            }
            rows.push_back({text, o->GetInt("object"), {}});
        }
        return rows;
    }
    rows.push_back({MenuText::Format("战斗场景：%s (双击此处逃跑)", room.GetString("name").c_str()), -1, {}});
    for (int t = 0; t < 3; ++t) {
        rows.push_back({" ", 0, {}});
        rows.push_back({kRule46, 0, {}});
        rows.push_back({t < 2 ? MenuText::Format("战队 %-7d：状态   AP   MP", t) : std::string("其他："), 0, {}});
        rows.push_back({kRule46, 0, {}});
        for (const WorldObject* o : room.Contents()) {
            // Hidden objects are left out of all three sections; the list of a normal room makes
            // no such test.
            if (o->GetInt("is_hiden") != 0)
                continue;
            const std::string tag = StateTag(*o, true);
            // The team sections take kind 4 objects alone; the last one takes kind 3 objects and
            // whatever has team -1. A kind 4 object with team -1 is therefore listed there,
            // without its figures.
            if (t < 2) {
                if (!o->IsKind(4) || o->GetInt("team") != t)
                    continue;
                const std::string name = o->DisplayName() + tag;
                // Compares identity, not name or id: only the object passed as player shows its
                // MP, other fighters get 未知 in that column. With a null player no row shows MP.
                if (o == player)
                    rows.push_back({MenuText::Format("%-15s%-5d%-5d%-5d", name.c_str(), o->GetInt("status"), o->GetInt("ap"), o->GetInt("mp")),
                                    o->GetInt("object"), {}});
                else
                    rows.push_back({MenuText::Format("%-15s%-5d%-5d未知", name.c_str(), o->GetInt("status"), o->GetInt("ap")),
                                    o->GetInt("object"), {}});
            } else if (o->IsKind(3) || o->GetInt("team") == -1) {
                const std::string text = o->GetInt("amount") > 1
                                             ? MenuText::Format("数量%d的%s", o->GetInt("amount"), o->DisplayName().c_str())
                                             : o->DisplayName() + tag;
                rows.push_back({text, o->GetInt("object"), {}});
            }
        }
    }
    return rows;
}

PageRows::Rows PageRows::PersonPage(const Character& p)
{
    const std::string rule(74, '-');
    auto s = [&](const char* key) { return p.GetString(key); };
    auto i = [&](const char* key) { return L(p.GetInt(key)); };
    Rows rows;
    auto add = [&](const std::string& text) { rows.push_back({text, 0, {}}); };
    add(s("rank") + s("title") + " " + p.DisplayName() + "(" + s("id") + ") " + StateTag(p, false));
    add(" ");
    add(MenuText::Format("年龄：%-2ld 等级：%-2ld", i("age"), i("level")));
    add(" ");
    add(MenuText::Format("性别：%s 职业：%s", s("gender").c_str(), s("class").c_str()));
    add(" ");
    // Without a master the row is still added, with empty text, so the rows below keep their
    // positions.
    add(s("master").empty() ? std::string() : "师父：" + s("master"));
    add(MenuText::Format("负重：%ld / %ld", i("encumb"), i("max_encumb")));
    add(" ");
    add(MenuText::Format("HP: %ld / %ld(%ld)", i("hp"), i("eff_hp"), i("max_hp")));
    add(MenuText::Format("MP: %ld / %ld(+%ld)", i("mp"), i("max_mp"), i("mp_factor")));
    add(" ");
    add(rule);
    add(MenuText::Format("力量：%-2ld 体质：%-2ld 智慧：%-2ld 敏捷：%-2ld", i("str"), i("con"), i("int"), i("dex")));
    add(" ");
    // The attack text is formatted first and then padded as a whole, so the defence text starts in
    // the same column for short and longer figures.
    add(MenuText::Format("%-18s%s", MenuText::Format("攻击：%ld(+%ld)", i("att"), i("dam")).c_str(),
                         MenuText::Format("防御：%ld(+%ld)", i("def"), i("arm")).c_str()));
    add(rule);
    add(" ");
    add(MenuText::Format("经验：%ld / %ld (%ld)", i("exp"), i("next_exp"), i("sk_exp")));
    add(MenuText::Format("声望：%ld", i("repute")));
    add(" ");
    // The total is the sum of both counters: mks 12 and pks 3 read as 15 kills, 3 of them players.
    add(MenuText::Format("到目前为止共计杀了%ld个人(其中%ld个玩家)", i("mks") + i("pks"), i("pks")));
    return rows;
}

// The row key is the skill key or, for a spell, skill key and spell key with a space between, the
// form that SubMenus::BuildSpellTip splits again. stored counts these rows without the two header
// rows.
PageRows::Rows PageRows::SkillList(GameSession& session, const Character& p, bool magic, bool* requested)
{
    Rows rows;
    *requested = false;
    const std::set<std::string> mapped = MappedSkills(p);
    std::size_t stored = 0;
    rows.push_back({magic ? "法术信息" : "技能信息", 0, {}});
    rows.push_back({kRule46, 0, {}});
    for (const auto& [key, level] : p.SkillLevelsTree().Integers()) {
        Skill* skill = session.GetSkill(key.c_str(), !magic);
        if (!magic) {
            // Tested before the row limit, so a skill beyond row 409 can still set the flag. For
            // the same reason the limit skips the row and does not leave the loop.
            if (skill->GetInt("download") == 0)
                *requested = true;
            if (stored >= kSkillRowMax)
                continue;
            int32_t learned = p.GetLearned(key);
            if (learned == 0)
                learned = 1;
            const std::string label = TextCodec::Cut(skill->GetString("name") + "(" + key + ")", 79);
            rows.push_back({MenuText::Format("%s%-28s%3ld/%ld", mapped.count(key) ? "□" : "  ", label.c_str(), L(level), L(learned)), 0, key});
            ++stored;
            continue;
        }
        // SubMenus::AddCast applies the same test, mapped or special, so the spell page and the
        // cast menu agree only while both are changed together.
        if (!mapped.count(key) && skill->GetInt("special") == 0)
            continue;
        for (const auto& [spellKey, spell] : skill->Spells()) {
            if (!spell || stored >= kSkillRowMax)
                continue;
            rows.push_back({TextCodec::Cut(skill->GetString("name") + "之" + spell->name, 254), 0, key + " " + spellKey});
            ++stored;
        }
    }
    // stored is also 0 when skills exist but none of them yields a spell row.
    if (stored == 0)
        rows.push_back({magic ? "你现在没有任何法术！" : "你现在没有任何技能！", 0, {}});
    return rows;
}

// The slot is added only if the whole stays below kItemRowMax. With 250 bytes of text a slot part
// of 4 makes 254, which is not below 254, so the slot is dropped entirely and not cut in the
// middle.
std::string PageRows::CarriedRow(const WorldObject& o)
{
    std::string text = o.GetInt("amount") > 1 ? MenuText::Format("数量%d的%s", o.GetInt("amount"), o.DisplayName().c_str()) : o.DisplayName();
    text = TextCodec::Cut(text, kItemRowMax);
    if (o.GetInt("equipped") != 0) {
        const std::string withSlot = text + "(" + EquipSlotName(o.GetInt("equipped")) + ")";
        if (withSlot.size() < kItemRowMax)
            text = withSlot;
    }
    return text;
}

PageRows::Rows PageRows::ItemList(const Character& p)
{
    Rows rows;
    const int32_t max = p.GetInt("max_encumb");
    // Guards the division below. The result then lacks even the header, so a caller must accept an
    // empty list.
    if (max == 0)
        return rows;
    // The product is taken in 64 bits: an encumb of 30000000 times 100 does not fit in 32. With
    // max_encumb 40000000 it gives 75. Fractions are dropped, so 2 of 3 reads as 66%.
    const long percent = static_cast<long>(static_cast<int64_t>(p.GetInt("encumb")) * 100 / max);
    rows.push_back({MenuText::Format("%s携带：(%ld%%)", p.DisplayName().c_str(), percent), 0, {}});
    rows.push_back({"------------------------------------", 0, {}});
    for (const WorldObject* o : p.Contents())
        rows.push_back({CarriedRow(*o), o->GetInt("object"), {}});
    return rows;
}

// Has no load percentage, so unlike ItemList it still lists the objects when max_encumb is 0.
PageRows::Rows PageRows::TradeInventory(const Character& p)
{
    Rows rows;
    rows.push_back({MenuText::Format("%s的物品栏：", p.DisplayName().c_str()), 0, {}});
    rows.push_back({"---------------------------------", 0, {}});
    for (const WorldObject* o : p.Contents())
        rows.push_back({CarriedRow(*o), o->GetInt("object"), {}});
    return rows;
}

PageRows::Rows PageRows::ExitList(const Room& room)
{
    Rows rows;
    rows.push_back({"明显的出口是：", 0, {}});
    rows.push_back({"----------------------------------------------------", 0, {}});
    int n = 0;
    for (const auto& exit : room.Exits()) {
        const std::string dir = exit->GetString("dir");
        const std::string name = exit->GetString("name");
        Row row{TextCodec::Cut(dir.empty() ? name : "(" + dir + ")" + name, kItemRowMax), 0, {}};
        // n counts each exit. From the 31st on exits are still shown, but their key stays empty.
        if (n++ < kExitSlots)
            row.key = TextCodec::Cut(exit->GetString("id"), 39);
        rows.push_back(row);
    }
    return rows;
}

// Scales value to the width: left 10, width 200 and value 50 of 80 give 10 + 200 * 50 / 80 = 135.
// The 64-bit product keeps large values from overflowing.
int PageRows::BarEdge(int left, int width, int32_t value, int32_t maximum)
{
    if (maximum <= 0)
        return left + width;
    // maximum is positive here, as std::clamp needs a lower bound that does not exceed the upper
    // one.
    const int64_t v = std::clamp<int64_t>(value, 0, maximum);
    return left + static_cast<int>(static_cast<int64_t>(width) * v / maximum);
}

// Pages count from 0. With page below 10, a total of 25 gives (25 - 1) / 10 = 2, the third page; a
// total of 0 or less gives 0.
int32_t PageRows::LastPage(int32_t total, int32_t page)
{
    // A full last page is still the last one: 10 rows make one page.
    int32_t last = total > 0 ? (total - 1) / kVendorPageSize : 0;
    if (page >= 10)
        last -= page / 10;
    // The subtraction can pass below zero: total 5 with page 10 makes 0 - 1, which is returned as
    // 0.
    return std::max(last, 0);
}

// ids and cells get one entry per child in the same pass, so an index names the same row in both.
PageRows::VendorTable PageRows::Vendor(const ValueTree& table, int32_t page)
{
    // Pairs each property read from a row with the heading shown for it; idKey names the property
    // that holds the row's id.
    struct Kind {
        const char* name;
        const char* idKey;
        std::vector<std::pair<const char*, const char*>> columns;
    };
    static const Kind kKinds[] = {
        {"vendor", "good", {{"name", "名称"}, {"value", "价格"}, {"amount", "数量"}}},
        {"vendormagic", "good", {{"name", "名称"}, {"value", "价格"}, {"amount", "数量"}}},
        {"lansquenet", "id", {{"name", "姓名"}, {"gender", "性别"}, {"race", "种族"}, {"class", "职业"}, {"level", "等级"}, {"value", "价钱"}}},
    };
    VendorTable out;
    const std::string name = table.GetString("table");
    const Kind* kind = nullptr;
    for (const Kind& k : kKinds)
        if (name == k.name)
            kind = &k;
    // An unknown table returns with known still false and all lists empty.
    if (!kind)
        return out;
    out.known = true;
    for (const auto& c : kind->columns)
        out.headings.push_back(c.second);
    out.maxPage = LastPage(table.GetInt("total"), page);
    // Shown from 1: page 0 of 25 rows reads 第1/3页. No cell belongs to this heading, so headings is
    // one longer than a row of cells.
    out.headings.push_back(MenuText::Format("第%ld/%ld页", L(page + 1), L(out.maxPage + 1)));
    for (const auto& [key, row] : table.Children()) {
        out.ids.push_back(DecimalText::ToInt32(row->GetString(kind->idKey)));
        std::vector<std::string> cells;
        for (const auto& c : kind->columns)
            cells.push_back(row->GetString(c.first));
        out.cells.push_back(cells);
    }
    return out;
}

}  // namespace kestrin
