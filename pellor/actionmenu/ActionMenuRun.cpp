// Running an item of the action menu: submenus, value templates, channel
// settings and commands, and the object, sell, settings and channel submenus.
#include "pellor/actionmenu/ActionMenu.h"

#include "pellor/actionmenu/ActionMenuHost.h"
#include "pellor/actionmenu/ValuePrompt.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/TextFormat.h"
#include "platform/text/TextCodec.h"

#include <cstdlib>

namespace pellor {
using namespace ::platform;

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Every occurrence, left to right, never inside a double-byte character.
std::string ReplaceEvery(const std::string& text, const std::string& what, const std::string& with)
{
    // Scans the input and writes to a separate string, so inserted text is not searched again. The
    // pattern must not be empty, because the index would then stop advancing.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        if (text.compare(i, what.size(), what) == 0) {
            out += with;
            i += what.size();
            continue;
        }
        // Steps over a whole character, so the second byte of a double-byte one is not mistaken
        // for the start of a match.
        const std::size_t w = TextCodec::CharLength(text, i);
        out.append(text, i, w);
        i += w;
    }
    return out;
}

std::string Decimal(int64_t value)
{
    // The cast makes the argument match %lld on platforms where int64_t is a plain long.
    return FormatText("%lld", static_cast<long long>(value));
}

} // namespace

// Does its work on the UI thread and passes the outcome back through the captured result. That
// stays 0 when the index is out of range or the call did not run. The first character of the
// stored command picks the path: '_' opens a submenu, '$' fills a template, anything else is a
// channel setting or a command.
int32_t ActionMenu::RunItem(int32_t index)
{
    int32_t result = 0;
    OnUi([&] {
        if (index < 0 || index >= static_cast<int32_t>(ItemCommands.size()))
            return;
        // Copies: building a submenu empties the arrays.
        const std::string key = ItemCommands[index];
        const int64_t id = ItemIds[index];
        result = 1;
        // Rows that only inform or decline carry no command, and choosing one leads back to the
        // top-level menu.
        if (key.empty()) {
            BuildForTarget();
            return;
        }
        // These keys return before EndRule, since that would replace the submenu just built. The
        // offsets skip the keyword and its blank: "_enable sword" passes "sword", while a bare
        // "_enable" shows the list. "_abandon " keeps its trailing blank even without a skill, so
        // substr(9) then yields an empty string.
        if (key[0] == '_') {
            if (key == "_cast")
                result = BuildSpellMenu();
            else if (key == "_practice")
                BuildPracticeMenu(id);
            else if (StartsWith(key, "_enable"))
                key.size() > 7 ? BuildEnableChoices(key.substr(8)) : BuildEnableList();
            else if (StartsWith(key, "_abandon "))
                BuildAbandonMenu(key.substr(9), id);
            else if (key == "_use" || key == "_drop" || key == "_give")
                BuildObjectSubmenu(key);
            else if (key == "_sell") {
                // Must be set before the call, because BuildSellMenu does nothing while the flag
                // is false.
                SellMenuOpen_ = true;
                BuildSellMenu();
            } else if (StartsWith(key, "_set"))
                result = RunSettings(key, id);
            else if (StartsWith(key, "_000"))
                BuildChannelMenu(id);
            return;
        }
        if (key[0] == '$') {
            // No EndRule here: the template method applies it to the expanded text.
            result = RunValueTemplate(key, id);
            return;
        }
        if (StartsWith(key, "setchannel ")) {
            // The part up to the first blank is the label and the remainder the verb, so
            // "setchannel a b c" gives "a" and "b c". Without a blank or with an empty label the
            // channel stays as it is, but the menu still goes through EndRule.
            const std::string rest = key.substr(11);
            const std::size_t blank = TextCodec::FindAscii(rest, ' ');
            if (blank != std::string::npos && blank >= 1)
                host_.SetChannel(rest.substr(0, blank), rest.substr(blank + 1));
        } else {
            ExecuteLine(key);
        }
        EndRule(key);
    });
    return result;
}

// Returns to the top-level menu after a command, except for prefixes whose submenu should stay
// open for another choice. "sell" has no slash because it arrives as an expanded template such as
// "sell 42 30 99".
void ActionMenu::EndRule(const std::string& key)
{
    for (const char* stays : {"_", "/practice", "/cast", "/learn", "sell"})
        if (StartsWith(key, stays))
            return;
    BuildForTarget();
}

// For lines meant for the server itself, as opposed to ExecuteLine, which goes through the
// console's interpreter. The flag tells the host which of the two kinds it is forwarding.
void ActionMenu::SendLine(const std::string& text)
{
    if (text.find("!lead") == std::string::npos)
        host_.ForwardToFollowers(text, true);
    host_.SendCommand(text);
}

void ActionMenu::ExecuteLine(const std::string& text)
{
    // Followers get the command whole, as this copy runs it: a ';' that came
    // with a server's word must not make two commands out of one.
    if (text.find("!lead") == std::string::npos)
        host_.ForwardToFollowers(text, false);
    // The interpreter's return value is dropped, so RunItem reports 1 whatever the command
    // returned.
    host_.ExecuteCommand(text);
}

// Expands a template and sends it. The leading "$1" or "$2" selects the kind of question, "$0"
// asks nothing; inside the text "$1" is the item's id and "$2" the value. With id 31 and a typed
// 5, "$1drop $1 12 12 to 0 $2" becomes "drop 31 12 12 to 0 5".
int32_t ActionMenu::RunValueTemplate(std::string key, int64_t id)
{
    const std::string prefix = key.substr(0, 2);
    std::string value;
    if (prefix == "$1" || prefix == "$2") {
        key.erase(0, 2);
        // A preset value answers one question in place of the prompt. Clearing the flag makes the
        // next item ask again.
        if (PresetPending) {
            value = PresetText;
            PresetPending = false;
        } else {
            // A cancelled prompt returns 0 with nothing sent and the menu left as it was.
            const ValuePrompt::Answer answer = prompt_.Ask(prefix, prefix == "$1" ? "输入数字" : "输入文字");
            if (!answer.ok)
                return 0;
            value = answer.text;
            // 全部 replaces what was typed with a whole amount. The comparisons below work on the
            // key after its two-character prefix was erased.
            if (answer.result == 2) {
                if (key == "deposit $1 $2") {
                    const GameObject* coin = w_.Player.FindByIdName("coin");
                    if (!coin) {
                        host_.Print("你身上没有那麽多钱。\n");
                        return 1;
                    }
                    value = Decimal(coin->Amount);
                } else {
                    // Carried objects are looked up before the scene, so an id present in both
                    // takes the carried amount.
                    const GameObject* o = w_.Player.FindById(id);
                    if (!o)
                        o = w_.Scene.FindById(id);
                    const bool account = key == "withdraw $1 $2" || key == "loan $1 $2";
                    if (o && (!account || o->Amount > 0)) {
                        value = Decimal(o->Amount);
                    } else if (account) {
                        // The account's sum is the server's: what the banker's
                        // record gives, else what was typed; never a 0 that
                        // stands for "everything".
                        if (std::atoll(value.c_str()) <= 0) {
                            host_.Print("【系统】不知道帐户里有多少，请输入数目。\n");
                            return 1;
                        }
                    } else {
                        // With no object to measure, the value is emptied and "$2" simply drops
                        // out of the line.
                        value.clear();
                    }
                }
            }
        }
    }
    key = ReplaceEvery(key, "$0", "");
    // The id goes in before the value, so a "$1" typed by the user is not turned into the id.
    key = ReplaceEvery(key, "$1", Decimal(id));
    key = ReplaceEvery(key, "$2", value);
    for (char d = '3'; d <= '9'; ++d)
        key = ReplaceEvery(key, std::string{'$', d}, "");
    // The value may itself have brought in a "$0", which the first pass could not see.
    key = ReplaceEvery(key, "$0", "");
    key = ReplaceEvery(key, "  ", " ");
    SendLine(key);
    EndRule(key);
    return 1;
}

void ActionMenu::BuildObjectSubmenu(const std::string& key)
{
    // Looked up before StartSubmenu, so a target that has gone leaves the current menu in place.
    const GameObject* found = w_.Scene.FindById(w_.TargetId);
    if (!found)
        return;
    const GameObject target = *found;
    StartSubmenu();
    if (key == "_use")
        MenuTitle = "对" + target.Name + "使用";
    else if (key == "_drop")
        MenuTitle = "丢到" + target.Name;
    else
        MenuTitle = "给" + target.Name + "物品";
    const auto tid = static_cast<long long>(target.Id);
    const std::vector<GameObject>& carried = w_.Player.Objects;
    for (auto o = carried.rbegin(); o != carried.rend(); ++o) {
        const auto oid = static_cast<long long>(o->Id);
        // A pile of two or more gets the "$1" prefix and asks for a count; a single object is sent
        // without a question, and the "$2" in its drop line becomes empty.
        const bool many = o->Amount >= 2;
        if (key == "_use") {
            if (o->CanUse)
                AddItem(o->GetDisplayName(false), target.Id, FormatText("$0use %lld to %lld", oid, tid), "");
        } else if (key == "_drop") {
            // The row carries the object's own id, not the target's, so that 全部 finds the Amount
            // of this pile.
            AddItem(o->GetDisplayName(false), o->Id,
                    FormatText(many ? "$1drop %lld 12 12 to %lld $2" : "$0drop %lld 12 12 to %lld $2", oid, tid),
                    "");
        } else {
            AddItem(o->GetDisplayName(false), o->Id,
                    FormatText(many ? "$1give %lld to %lld $2" : "$0give %lld to %lld", oid, tid), "");
        }
    }
    if (ItemTexts.empty())
        AddItem(key == "_use" ? "你没有可以对人使用的东东。" : "你没有可以送人的东东。", target.Id, "", "");
    Refresh();
}

void ActionMenu::BuildSellMenu()
{
    OnUi([&] {
        // A call made while the sell menu is not open must not replace whatever menu is showing.
        if (!SellMenuOpen_)
            return;
        const GameObject* found = w_.Scene.FindById(w_.TargetId);
        if (!found)
            return;
        const GameObject target = *found;
        StartSubmenu();
        MenuTitle = "卖给" + target.Name + "东西";
        const std::vector<GameObject>& carried = w_.Player.Objects;
        // The last carried object comes first. For target 42 and object 30 the row holds "$0sell
        // 42 30 99", which is sent without a question.
        for (auto o = carried.rbegin(); o != carried.rend(); ++o)
            AddItem(o->GetDisplayName(false), o->Id,
                    FormatText("$0sell %lld %lld 99", static_cast<long long>(target.Id),
                               static_cast<long long>(o->Id)),
                    "");
        if (ItemTexts.empty())
            AddItem("你没有可以出售的东东。", target.Id, "", "");
        Refresh();
    });
}

// Handles both the settings list and its entries. The digit after "_set" is the choice, and the
// bare key gives atoi an empty string, hence 0 and the list.
int32_t ActionMenu::RunSettings(const std::string& key, int64_t id)
{
    StartSubmenu();
    const int n = std::atoi(key.c_str() + 4);
    if (n == 0) {
        AddItem("设置逃跑系数", id, "_set1", "");
        AddItem("设置打坐参数", id, "_set2", "");
        AddItem("设置加力参数", id, "_set3", "");
        AddItem("设置江湖绰号", id, "_set4", "");
        Refresh();
        return 1;
    }
    // Both tables are indexed by n - 1 and must keep the same order.
    static const char* const kCaptions[] = {"输入逃跑系数", "输入打坐参数", "输入加力参数"};
    static const char* const kLines[] = {"set 0 wimpy ", "set 0 exercise ", "/enforce "};
    if (n >= 1 && n <= 3) {
        std::string value;
        bool ok = true;
        if (PresetPending) {
            value = PresetText;
            PresetPending = false;
        } else {
            const ValuePrompt::Answer answer = prompt_.Ask("$1", kCaptions[n - 1]);
            ok = answer.ok;
            value = answer.text;
        }
        if (ok) {
            const std::string line = kLines[n - 1] + value;
            // The third line is a slash command and goes to the interpreter; the other two are
            // server lines such as "set 0 wimpy 50".
            n == 3 ? ExecuteLine(line) : SendLine(line);
        }
    } else if (n == 4) {
        // The nickname is always asked for, and a pending preset is left for a later item.
        const ValuePrompt::Answer answer = prompt_.Ask("$2", "输入绰号");
        if (answer.ok)
            ExecuteLine("/nickname " + answer.text);
    }
    // Reached after a cancelled prompt too, since RunItem applies no EndRule to '_' keys.
    BuildForTarget();
    return 1;
}

void ActionMenu::BuildChannelMenu(int64_t id)
{
    StartSubmenu();
    AddItem("拒绝私聊", id, "/refusetell", "");
    AddItem("接受私聊", id, "/wantlisten", "");
    AddItem("拒绝收听ad频道", id, "/tune ad", "");
    Refresh();
}

}  // namespace pellor
