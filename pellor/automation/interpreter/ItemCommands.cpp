/*
 * Turns item words typed with names, id texts or list patterns into server lines that carry
 * numeric object ids. Give, Get and Use share one path: the command is put into pattern form,
 * scanned into fields, each field is looked up among the carried or scene objects, and one line is
 * sent. A lookup or form failure prints a message and sends nothing. Cast and Deposit instead
 * build a new command and hand it back to the interpreter.
 */
#include "pellor/automation/interpreter/ItemCommands.h"

#include "pellor/patterns/MatchAtStart.h"
#include "pellor/automation/expression/PatternText.h"
#include "pellor/automation/interpreter/CommandInterpreter.h"
#include "pellor/automation/interpreter/InterpreterHost.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/ServerRecord.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <cctype>
#include <strings.h>

namespace pellor {
using namespace ::platform;

namespace {

constexpr std::size_t kFieldBytes = 511;

bool IsSpace(char c)
{
    // isspace is undefined for negative values, and bytes of double-byte characters are negative
    // where char is signed.
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

void SkipSpace(const std::string& text, std::size_t& at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
}

// One blank-free word of at most 511 bytes; false when there is none.
bool Word(const std::string& text, std::size_t& at, std::string& out)
{
    SkipSpace(text, at);
    std::size_t end = at;
    while (end < text.size() && !IsSpace(text[end]))
        ++end;
    if (end == at)
        return false;
    // A longer word is cut, not refused: its tail stays at the read position and is read as the
    // next piece, so the joiner test normally fails on it.
    const std::size_t length = TextCodec::CutLength(text.data() + at, end - at, kFieldBytes);
    out = text.substr(at, length);
    at += length;
    return true;
}

bool Literal(const std::string& text, std::size_t& at, const std::string& word)
{
    // compare throws when the position lies past the end; SkipSpace and Word stop at text.size()
    // at the latest, so a finished text just fails to match.
    if (text.compare(at, word.size(), word) != 0)
        return false;
    at += word.size();
    return true;
}

std::string Id(int64_t id)
{
    return std::to_string(id);
}

} // namespace

// Reads left to right and stops at the first piece that is missing, leaving the later fields at
// their defaults. "give @ring to #bob 5" gives "@ring", "#bob" and 5; "give @ring" leaves second
// empty, which the callers report as a form error. No blank is required after the verb or the
// joiner.
ItemCommands::Fields ItemCommands::Scan(const std::string& text, const std::string& verb, const std::string& joiner)
{
    Fields fields;
    std::size_t at = 0;
    if (!Literal(text, at, verb) || !Word(text, at, fields.item))
        return fields;
    SkipSpace(text, at);
    if (!Literal(text, at, joiner) || !Word(text, at, fields.second))
        return fields;
    SkipSpace(text, at);
    std::size_t digits = at;
    if (digits < text.size() && (text[digits] == '+' || text[digits] == '-'))
        ++digits;
    // Converted only when a digit follows the optional sign, so "x5" or a lone "-" keeps the count
    // at 1.
    if (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits])))
        fields.count = DecimalText::ToInt32(std::string_view(text).substr(at));
    return fields;
}

std::string ItemCommands::PatternCopy(const std::string& command)
{
    // The whole line is converted before Scan splits it, so the fields reach the lookups already
    // as patterns.
    const ScriptLists& script = I.Host().Script();
    return PatternText::FromWildcard(command, script.Name, script.ID, script.TransObj);
}

std::string ItemCommands::Blanks(const std::string& field)
{
    std::string out = field;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // The second byte of a GBK character can have the value of '_'; stepping over the pair
        // keeps such characters whole.
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size())
            ++i;
        else if (out[i] == '_')
            out[i] = ' ';
    }
    return out;
}

int ItemCommands::SelectTarget(const std::string& command)
{
    // Drops "/t" and the character after it. substr throws on fewer than three characters, so the
    // caller must pass at least that many.
    I.Targets().ResolveTarget(command.substr(3), false);
    return 1;
}

// The field must have passed IsNamedField: the first character is read unchecked, and anything but
// '@' counts as an id. Items are looked up with whole false, targets and containers with true, so
// part of a name is enough for an item but not for a target.
const GameObject* ItemCommands::ByField(ObjectContainer& where, const std::string& field, bool whole)
{
    const PatternMatcher& matcher = I.Host().Matcher();
    const bool byName = field[0] == '@';
    const std::string text = byName ? field.substr(1) : Blanks(field.substr(1));
    const std::string pattern = whole ? PatternText::Whole(text) : text;
    PatternText::Usable(pattern, I.Host());
    return byName ? where.FindByName(pattern, &matcher) : where.FindByIdName(pattern, &matcher);
}

const GameObject* ItemCommands::ByGoods(ObjectContainer& where)
{
    for (const std::string& pattern : I.Host().Script().Goods)
        if (const GameObject* found = where.FindByName(pattern, &I.Host().Matcher()))
            return found;
    return nullptr;
}

bool ItemCommands::IsNamedField(const std::string& field)
{
    // Two characters guarantee a non-empty pattern after the marker. "@@" passes as well, so
    // callers must test for it first.
    return field.size() >= 2 && (field[0] == '@' || field[0] == '#');
}

// The result points into the player's own object list and holds only while that object stays
// there; Give takes the id from it straight away. An empty Goods list finds nothing, and an empty
// Nosell list excludes nothing.
const GameObject* ItemCommands::GiftFromList(bool goods)
{
    const ScriptLists& script = I.Host().Script();
    PlayerCharacter& player = I.Host().Player();
    auto anyMatch = [](const std::vector<std::string>& patterns, const std::string& text) {
        for (const std::string& pattern : patterns)
            if (RegexMatchAtStart(text, pattern))
                return true;
        return false;
    };
    // The object carried last goes first.
    for (auto it = player.Objects.rbegin(); it != player.Objects.rend(); ++it) {
        if (!goods && anyMatch(script.Nosell, it->Name))
            return &*it;
        if (goods && anyMatch(script.Goods, it->Name) && !anyMatch(script.Nosell, it->GetDisplayName(false)))
            return &*it;
    }
    return nullptr;
}

// Returns 1 so that callers can return the call itself and the command list goes on. Only the form
// message uses the verb.
int ItemCommands::Failed(const std::string& verb, Failure failure)
{
    switch (failure) {
    case Failure::Form:
        I.Print(verb + "命令格式错误。\n");
        break;
    case Failure::Item:
        I.Print("没有这个物品。\n");
        break;
    case Failure::Target:
        I.Print("目标不存在！\n");
        break;
    }
    return 1;
}

int ItemCommands::Give(const std::string& command)
{
    InterpreterHost& host = I.Host();
    const Fields fields = Scan(PatternCopy(command), "give", "to");
    const std::string& item = fields.item;
    const GameObject* found = nullptr;
    // "@@" must come before the IsNamedField test, which would take it for a name pattern "@".
    if (item == "@@")
        found = GiftFromList(true);
    else if (IsNamedField(item))
        found = ByField(host.Player(), item, false);
    else if (::strcasecmp(item.c_str(), "nosell") == 0)
        found = GiftFromList(false);
    else
        return Failed("give", Failure::Form);
    if (!found)
        return Failed("give", Failure::Item);
    const int64_t itemId = found->Id;

    if (!IsNamedField(fields.second))
        return Failed("give", Failure::Form);
    const GameObject* target = ByField(host.Scene(), fields.second, true);
    if (!target)
        return Failed("give", Failure::Target);
    const std::string count = std::to_string(fields.count);
    // With item 101, target 202 and count 5 this sends "drop 101 12 12 to 202 5" for such a target
    // and "give 101 to 202 5" for others.
    if (target->GetValue("x") == "1")
        I.SendCommand("drop " + Id(itemId) + " 12 12 to " + Id(target->Id) + " " + count);
    else
        I.SendCommand("give " + Id(itemId) + " to " + Id(target->Id) + " " + count);
    return 1;
}

int ItemCommands::Get(const std::string& command)
{
    ObjectContainer& scene = I.Host().Scene();
    const Fields fields = Scan(PatternCopy(command), "get", "from");
    if (fields.item != "@@" && !IsNamedField(fields.item))
        return Failed("get", Failure::Form);
    const GameObject* found = fields.item == "@@" ? ByGoods(scene) : ByField(scene, fields.item, false);
    if (!found)
        return Failed("get", Failure::Item);
    const int64_t itemId = found->Id;

    int64_t containerId = 0;
    // "#0" means no container and skips the lookup: item 55 without a count is sent as "get 55
    // from 0 1". It is tested first because it also has the form of an id field.
    if (fields.second != "#0") {
        if (!IsNamedField(fields.second))
            return Failed("get", Failure::Form);
        const GameObject* container = ByField(scene, fields.second, true);
        if (!container)
            return Failed("get", Failure::Target);
        containerId = container->Id;
    }
    I.SendCommand("get " + Id(itemId) + " from " + Id(containerId) + " " + std::to_string(fields.count));
    return 1;
}

int ItemCommands::Use(const std::string& command)
{
    InterpreterHost& host = I.Host();
    PlayerCharacter& player = host.Player();
    const Fields fields = Scan(PatternCopy(command), "use", "to");
    if (fields.item != "@@" && !IsNamedField(fields.item))
        return Failed("use", Failure::Form);
    const GameObject* found = fields.item == "@@" ? ByGoods(player) : ByField(player, fields.item, false);
    if (!found)
        return Failed("use", Failure::Item);
    const int64_t itemId = found->Id;

    const std::string& to = fields.second;
    int64_t targetId = 0;
    // The target is settled in three steps: "#0" sends 0, the player's own id text sends the
    // player's id, and everything else must be found in the scene. The own id text is put into
    // pattern form too, because the command it is compared with already went through that
    // conversion. A count in the command is not sent.
    if (to == "#0") {
        targetId = 0;
    } else if (to.size() >= 2 && to[0] == '#' && !player.IdText.empty() && to.substr(1) == PatternCopy(player.IdText)) {
        targetId = player.Id;
    } else {
        if (!IsNamedField(to))
            return Failed("use", Failure::Form);
        const GameObject* target = ByField(host.Scene(), to, true);
        if (!target)
            return Failed("use", Failure::Target);
        targetId = target->Id;
    }
    I.SendCommand("use " + Id(itemId) + " to " + Id(targetId));
    return 1;
}

int ItemCommands::Cast(const std::string& command)
{
    // The third character tells the long word from the short one: "!cast fire" loses six
    // characters, "!c fire" three, and both leave "fire".
    const std::string text = command.size() > 2 && command[2] == 'a' ? command.substr(6) : command.substr(3);
    PlayerCharacter& player = I.Host().Player();
    std::string chosen;
    // An empty text would be found inside every spell name and cast the first one, so it goes
    // straight to the message below.
    if (!text.empty()) {
        for (const SpellRecord& spell : player.Spells) {
            const std::string cast = player.FormatCastCommand(spell);
            if (cast.empty())
                continue;
            // A full match ends the search and replaces a partial match found earlier. With spells
            // "fireball" and "fire" in that order, "fire" first notes "fireball", then settles on
            // "fire".
            if (spell.CastName == text || spell.SpellName == text) {
                chosen = cast;
                break;
            }
            // Only the first partial match is kept, so the order of the spell list decides between
            // several.
            if (chosen.empty() &&
                (spell.CastName.find(text) != std::string::npos || spell.SpellName.find(text) != std::string::npos))
                chosen = cast;
        }
    }
    if (chosen.empty()) {
        I.Print("你所使用的技能不支持该法术。\n");
        return 1;
    }
    // The cast line is built from what the server sent: it is not expanded.
    I.Execute(chosen, 0, false);
    return 1;
}

int ItemCommands::Deposit(const std::string& command)
{
    const std::string amountText = command.substr(1);
    const int64_t amount = amountText == "all" ? I.GetCarriedGold() : ServerRecord::ToInt64(amountText);
    // "^all" without a gold object also ends here, since GetCarriedGold then gives 0.
    if (amount == 0) {
        I.Print("你身上没有那麽多钱。\n");
        return 1;
    }
    // Goes back through the interpreter, so "^500" is handled just like a typed "/deposit 500".
    I.ExecuteCommand("/deposit " + std::to_string(amount), 0);
    return 1;
}

}  // namespace pellor
