/*
 * Works out the function calls found in bracket expressions. Call tries the built-in functions
 * first, then treats a dotted name as an object's method, and last looks for a user function among
 * the variables. Method turns the object's value into the leading arguments and goes through Call
 * again, so «list.at(2)» and «at(...)» share one implementation. Arrays are plain argument lists,
 * with elements that may have the form key:value. Most answers just read the player, the scene or
 * the script lists, but Status may move the current target for a moment and then select the
 * remembered one again.
 */
#include "pellor/automation/expression/VariableFunctions.h"

#include "pellor/patterns/MatchAtStart.h"
#include "pellor/automation/expression/ArrayText.h"
#include "pellor/automation/expression/ExpressionHost.h"
#include "pellor/automation/expression/GbkScan.h"
#include "pellor/automation/expression/PatternText.h"
#include "pellor/automation/expression/TargetResolver.h"
#include "pellor/automation/expression/VariableExpander.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <climits>
#include <cstdio>
#include <strings.h>

namespace pellor {
using namespace ::platform;

namespace {

int32_t Atoi(const std::string& text)
{
    return DecimalText::ToInt32(text);
}

std::string Str(int64_t value)
{
    return std::to_string(value);
}

bool Is(const std::string& name, const char* word)
{
    return ::strcasecmp(name.c_str(), word) == 0;
}

// Every occurrence of what, at character starts, replaced left to right.
std::string ReplaceAll(const std::string& text, const std::string& what, const std::string& with)
{
    // An empty word has no length to step over, so the search could not move forward; an empty
    // parameter name must leave the body as it is.
    if (what.empty())
        return text;
    std::string out;
    std::size_t from = 0;
    for (std::size_t at; (at = GbkScan::Find(text, what, from)) != GbkScan::npos; from = at + what.size()) {
        out.append(text, from, at - from);
        out += with;
    }
    out.append(text, from, std::string::npos);
    return out;
}

} // namespace

int64_t VariableFunctions::Seconds(const std::string& time)
{
    // Reads two digits of hours, two of minutes and the rest as seconds: "013005" gives 3600 +
    // 1800 + 5 = 5405. Anything shorter counts as midnight.
    if (time.size() < 6)
        return 0;
    return int64_t(Atoi(time.substr(0, 2))) * 3600 + int64_t(Atoi(time.substr(2, 2))) * 60 + Atoi(time.substr(4));
}

// The last two arguments are the key and the new value; those before them are the array.
std::string VariableFunctions::SetAt(const std::vector<std::string>& args)
{
    const std::size_t n = args.size();
    if (n < 3)
        return {};
    std::vector<std::string> elements(args.begin(), args.end() - 2);
    // An empty array arrives as one empty element; dropping it makes setting a = 1 give "a:1"
    // alone, without an empty element in front.
    if (n == 3 && elements[0].empty())
        elements.clear();
    const std::string& keyText = args[n - 2];
    const std::string& value = args[n - 1];
    const int32_t k = Atoi(keyText);
    // From 1 up the key is a position, and one past the end leaves the array unchanged. Otherwise
    // it is a name: with a:1 and b:2, setting b to 9 gives a:1 and b:9, while setting c appends
    // c:9.
    if (k >= 1) {
        if (std::size_t(k) <= elements.size())
            elements[k - 1] = value;
    } else {
        bool replaced = false;
        for (std::string& element : elements) {
            if (ArrayText::PartBeforeLastColon(element) == keyText) {
                element = keyText + ":" + value;
                replaced = true;
                break;
            }
        }
        if (!replaced)
            elements.push_back(keyText + ":" + value);
    }
    return ArrayText::JoinArray(elements, 0);
}

// Built-in names win over user functions of the same name, and a name with a dot does not reach
// the user functions whole. userDefined tells the caller that the result is a body still to be
// expanded.
std::string VariableFunctions::Call(const std::string& name, const std::string& argument,
                                    const std::vector<std::string>& args, bool& userDefined)
{
    userDefined = false;
    std::string result;
    if (Library(name, argument, args, result))
        return result;
    if (GbkScan::FindLast(name, '.') != GbkScan::npos)
        return Method(name, argument, userDefined);
    return UserFunction(name, args, userDefined);
}

// True means the name is built in, even if the arguments did not fit and result stayed empty, so
// such a call does not fall through to a user function. Functions on whole text use a, where
// commas count as characters; functions on lists use args.
bool VariableFunctions::Library(const std::string& name, const std::string& a, const std::vector<std::string>& args,
                                std::string& result)
{
    const std::size_t n = args.size();
    PlayerCharacter& player = Host.Player();
    result.clear();
    if (Is(name, "has")) {
        result = Has(a);
    } else if (Is(name, "substr")) {
        if (n == 3) {
            // Offsets count bytes, so a GBK character takes two. A negative start becomes 0, and a
            // start at or past the end gives an empty result instead of the exception
            // std::string::substr throws beyond the size.
            const int64_t start = std::max<int32_t>(Atoi(args[1]), 0);
            const int32_t length = Atoi(args[2]);
            if (start < int64_t(args[0].size()) && length > 0)
                result = args[0].substr(std::size_t(start), std::size_t(length));
        }
    } else if (Is(name, "find")) {
        if (n >= 2) {
            const int32_t start = n >= 3 ? Atoi(args[2]) : 0;
            // A negative start would read before the text.
            const std::size_t at = start < 0 ? std::string::npos : GbkScan::Find(args[0], args[1], std::size_t(start));
            result = at == std::string::npos ? "-1" : Str(int64_t(at));
        }
    } else if (Is(name, "rfind")) {
        if (n == 2) {
            const std::size_t at = GbkScan::FindLastWord(args[0], args[1]);
            result = at == std::string::npos ? "-1" : Str(int64_t(at));
        }
    } else if (Is(name, "len")) {
        result = Str(int64_t(a.size()));
    } else if (Is(name, "cmp")) {
        if (n == 2)
            result = Usable(args[1]) && RegexMatchAtStart(args[0], args[1]) ? "1" : "0";
    } else if (Is(name, "count")) {
        result = Count(a, false);
    } else if (Is(name, "ecount")) {
        result = Count(a, true);
    } else if (Is(name, "skill")) {
        if (a.empty()) {
            result = "0";
        } else {
            // GBK lead bytes lie above 0x7F, so a Chinese word is looked up as a name and plain
            // ASCII as an id.
            const SkillRecord* skill = static_cast<unsigned char>(a[0]) < 0x7F ? player.FindSkillById(a)
                                                                               : player.FindSkillByName(a);
            result = skill ? Str(skill->Level) : "0";
        }
    } else if (Is(name, "enabled")) {
        if (const SkillRecord* skill = player.FindSkillById(a))
            result = skill->MappedTo.empty() ? skill->MappedSkill : skill->MappedTo;
    } else if (Is(name, "canenable")) {
        if (const SkillRecord* skill = player.FindSkillById(a)) {
            // A skill with its own list answers with that list, less one trailing comma. One
            // without is looked up the other way round: the result is the ids of the skills whose
            // list mentions it.
            if (!skill->ValidEnable.empty()) {
                result = skill->ValidEnable;
                if (result.back() == ',')
                    result.pop_back();
            } else {
                std::vector<std::string> ids;
                for (const SkillRecord& other : player.Skills)
                    if (other.ValidEnable.find(skill->SkillId) != std::string::npos)
                        ids.push_back(other.SkillId);
                result = ArrayText::JoinArray(ids, 0);
            }
        }
    } else if (Is(name, "skillname")) {
        if (const SkillRecord* skill = player.FindSkillById(a))
            result = skill->SkillName;
    } else if (Is(name, "magic")) {
        const SkillRecord* skill = player.FindSkillById(a);
        if (!skill)
            skill = player.FindSkillByName(a);
        if (skill) {
            std::vector<std::string> casts;
            for (const SpellRecord& spell : player.Spells)
                if (spell.SkillId == skill->SkillId)
                    casts.push_back(spell.CastName);
            result = ArrayText::JoinArray(casts, 0);
        }
    } else if (Is(name, "magicname")) {
        for (const SpellRecord& spell : player.Spells) {
            if (spell.CastName == a) {
                result = spell.SpellName;
                break;
            }
        }
    } else if (Is(name, "teamcount")) {
        result = TeamCount(a);
    } else if (Is(name, "difftime")) {
        if (n >= 2) {
            const int64_t t1 = Seconds(args[0]);
            int64_t t2 = Seconds(args[1]);
            // An end before the start belongs to the next day: from 235900 to 000100 is 60 + 86400
            // - 86340 = 120 seconds, or 2 with unit m. Minutes and hours are cut to whole numbers,
            // and an unknown unit leaves seconds.
            if (t2 < t1)
                t2 += 86400;
            int64_t d = t2 - t1;
            const std::string unit = n >= 3 ? args[2] : "s";
            if (Is(unit, "m"))
                d /= 60;
            else if (Is(unit, "h"))
                d /= 3600;
            result = Str(static_cast<int32_t>(d));
        }
    } else if (Is(name, "addtime")) {
        if (n == 2) {
            // Both ways round the clock: a negative sum wraps to the day before.
            int64_t s = (Seconds(args[0]) + Atoi(args[1])) % 86400;
            // The remainder of a negative sum is negative or zero in C++. 000010 with -20 gives
            // -10, then 86390, printed as 235950.
            if (s < 0)
                s += 86400;
            char text[16];
            std::snprintf(text, sizeof text, "%02d%02d%02d", int(s / 3600), int(s % 3600 / 60), int(s % 60));
            result = text;
        }
    } else if (Is(name, "at")) {
        if (n >= 2) {
            const int32_t k = Atoi(args[n - 1]);
            // Positions start at 1. A number outside the array is still tried as a key, so with
            // the single element 7:x, asking for 7 finds x.
            if (k >= 1 && std::size_t(k) <= n - 1) {
                result = args[k - 1];
            } else {
                for (std::size_t i = 0; i + 1 < n; ++i) {
                    if (ArrayText::PartBeforeLastColon(args[i]) == args[n - 1]) {
                        result = ArrayText::PartAfterLastColon(args[i]);
                        break;
                    }
                }
            }
        }
    } else if (Is(name, "indexof")) {
        // The answer counts from 1 like the positions of at and remove; -1 stands for no match or
        // too few arguments.
        result = "-1";
        for (std::size_t i = 0; n >= 2 && i + 1 < n; ++i) {
            if (GbkScan::EqualsNoCase(args[i], args[n - 1])) {
                result = Str(int64_t(i) + 1);
                break;
            }
        }
    } else if (Is(name, "size")) {
        result = Str(int64_t(n));
    } else if (Is(name, "setat")) {
        result = SetAt(args);
    } else if (Is(name, "insert")) {
        if (n >= 3) {
            // Unlike at, p is the number of elements in front of the new one, so 0 puts it first.
            // Past the end the gap is filled with empty elements: a and b with p = 4 become a, b,
            // two empty ones and the new value. kMaxElements bounds that padding.
            const int32_t p = Atoi(args[n - 2]);
            if (p >= 0 && p < kMaxElements) {
                std::vector<std::string> elements(args.begin(), args.end() - 2);
                if (std::size_t(p) > elements.size())
                    elements.resize(std::size_t(p));
                elements.insert(elements.begin() + p, args[n - 1]);
                result = ArrayText::JoinArray(elements, 0);
            }
        }
    } else if (Is(name, "remove")) {
        if (n >= 2) {
            const int32_t k = Atoi(args[n - 1]);
            // A position outside the array leaves the result empty, where setat would return the
            // array unchanged.
            if (k >= 1 && std::size_t(k) <= n - 1) {
                std::vector<std::string> elements(args.begin(), args.end() - 1);
                elements.erase(elements.begin() + (k - 1));
                result = ArrayText::JoinArray(elements, 0);
            }
        }
    } else if (name == "key") {
        // This name and the next three are compared with exact case, so «Keys» is not built in and
        // goes on to the user functions.
        result = ArrayText::PartBeforeLastColon(a);
    } else if (name == "value") {
        result = ArrayText::PartAfterLastColon(a);
    } else if (name == "keys" || name == "values") {
        std::vector<std::string> parts;
        for (const std::string& element : args)
            parts.push_back(name == "keys" ? ArrayText::PartBeforeLastColon(element)
                                           : ArrayText::PartAfterLastColon(element));
        result = ArrayText::JoinArray(parts, 0);
    } else if (Is(name, "range")) {
        if (n >= 2) {
            const int64_t start = Atoi(args[0]);
            const int64_t end = Atoi(args[1]);
            // Without a step the direction follows the bounds, so 5 to 1 counts down.
            const int64_t step = n == 2 ? (end < start ? -1 : 1) : Atoi(args[2]);
            // Step 0 is ruled out before the division. The quotient is one less than the number of
            // elements: 1 to 10 by 4 gives 2, for 1, 5 and 9. In 64 bits neither the difference
            // nor the last v += step can overflow.
            if (step != 0 && (end - start) / step >= 0 && (end - start) / step < kMaxElements) {
                std::vector<std::string> numbers;
                for (int64_t v = start; step > 0 ? v <= end : v >= end; v += step)
                    numbers.push_back(Str(v));
                result = ArrayText::JoinArray(numbers, 0);
            }
        }
    } else if (Is(name, "equip")) {
        result = Equip(a);
    } else if (Is(name, "max") || Is(name, "min")) {
        const bool isMax = Is(name, "max");
        int32_t best = isMax ? -2147483647 : 2147483647;
        for (std::size_t i = 0; i < n; ++i) {
            const int32_t v = Atoi(args[i]);
            // The first argument is taken whatever its value, so the starting value of best shows
            // only when args is empty.
            if (i == 0 || (isMax ? v > best : v < best))
                best = v;
        }
        result = Str(best);
    } else if (Is(name, "status")) {
        result = Status(a);
    } else {
        return false;
    }
    return true;
}

bool VariableFunctions::Usable(const std::string& pattern)
{
    // While a pattern is being expanded the check is skipped and the pattern counts as usable.
    return Expander.InPattern() || PatternText::Usable(pattern, Host);
}

std::string VariableFunctions::Has(const std::string& a)
{
    ScriptLists& script = Host.Script();
    ObjectListBox& list = Host.SideList();
    const std::size_t bar = TextCodec::FindAscii(a, '|');
    const std::string raw = bar == std::string::npos ? a : a.substr(0, bar);
    // The text after '|' is the amount wanted; without one, or with 0, a single piece is enough.
    int32_t number = bar == std::string::npos ? 0 : Atoi(a.substr(bar + 1));
    if (number == 0)
        number = 1;
    const std::string pattern = PatternText::FromScript(raw, script.Name, script.ID, script.TransObj);
    // These three forms stand for whole script lists. For them the amount plays no part: one row
    // from the list that Notar does not exclude answers 1.
    const std::vector<std::string>* named = pattern == "@@"   ? &script.Goods
                                            : pattern == "--" ? &script.Enemys
                                            : pattern == "@E" ? &script.Fight_Room
                                                              : nullptr;
    if (named)
        return list.FindAnyExcept(*named, script.Notar) != -1 ? "1" : "0";
    Usable(pattern);
    return list.CountAmount(pattern, 0) >= number ? "1" : "0";
}

std::string VariableFunctions::Count(const std::string& a, bool scene)
{
    const ScriptLists& script = Host.Script();
    const std::string pattern =
        PatternText::Whole(PatternText::FromWildcard(a, script.Name, script.ID, script.TransObj));
    Usable(pattern);
    const ObjectContainer& from = scene ? Host.Scene() : static_cast<ObjectContainer&>(Host.Player());
    uint32_t sum = 0;
    for (const GameObject& object : from.Objects) {
        // An object counts once, whether its name, its id or both match.
        if (!RegexMatchAtStart(object.Name, pattern) && !RegexMatchAtStart(object.IdText, pattern))
            continue;
        // Amounts of 0 or less count as one piece, so amounts 0 and 5 give 6. The sum is kept
        // unsigned, where wrapping is well defined, and shown as a signed 32-bit number.
        const int32_t low = static_cast<int32_t>(static_cast<uint32_t>(object.Amount));
        sum += low > 1 ? uint32_t(low) : 1u;
    }
    return Str(static_cast<int32_t>(sum));
}

std::string VariableFunctions::TeamCount(const std::string& a)
{
    PlayerCharacter& player = Host.Player();
    // Without an argument the answer is the player's own team number, not a count.
    if (a.empty())
        return Str(player.Team);
    const int32_t t = Atoi(a);
    if (Host.InFight()) {
        int count = 0;
        for (const GameObject& object : Host.Scene().Objects)
            if (object.Team == t)
                ++count;
        // The player is counted on top of the scene's objects.
        if (player.Team == t)
            ++count;
        return Str(count);
    }
    // Outside a fight the numbers come from the target's own values, and only for teams 0 and 1 of
    // a target whose F is "1".
    const GameObject* target = Host.Scene().FindById(Host.TargetId());
    if (!target || target->GetValue("F") != "1" || (t != 0 && t != 1))
        return "0";
    const std::string members = target->GetValue(t == 0 ? "TA" : "TB");
    // The first 8 bytes are not part of the member list; with nothing after them there are no
    // members, and substr would throw on anything shorter. After them, "a;b;c" gives 3.
    if (members.size() <= 8)
        return "0";
    return Str(int64_t(ArrayText::Split(members.substr(8), ';').size()));
}

std::string VariableFunctions::Equip(const std::string& a)
{
    if (a.empty())
        return {};
    const int32_t slot = Atoi(a);
    const PlayerCharacter& player = Host.Player();
    // A positive number asks what is in that slot and gets an id, or nothing if it is free. Any
    // other text is an id and gets its slot, 0 when carried but not worn, or -1 when not carried.
    if (slot > 0) {
        for (const GameObject& object : player.Objects)
            if (object.EquipSlot == slot)
                return object.IdText;
        return {};
    }
    bool exists = false;
    for (const GameObject& object : player.Objects) {
        if (object.IdText != a)
            continue;
        exists = true;
        // Several objects can share an id, so the search goes on past the unworn ones until a worn
        // one turns up.
        if (object.EquipSlot > 0)
            return Str(object.EquipSlot);
    }
    return exists ? "0" : "-1";
}

std::string VariableFunctions::Status(const std::string& a)
{
    const int64_t remembered = Host.TargetId();
    int64_t id = remembered;
    if (!a.empty()) {
        const TargetResolver::Plan plan = Targets.PlanTarget(a, false);
        // A pattern is expanded at every test of every printed line: there the
        // value is worked out without moving the target or asking the server.
        if (Expander.InPattern()) {
            id = Targets.IdAfter(plan);
        } else {
            Targets.Apply(plan);
            id = Host.TargetId();
        }
    }
    const PlayerCharacter& player = Host.Player();
    int32_t status = -1;
    // The player is compared separately from the scene's objects; the test for 0 keeps an empty
    // target from matching. If neither is found, the status stays -1.
    if (id != 0 && id == player.Id)
        status = player.Status;
    else if (const GameObject* object = Host.Scene().FindById(id))
        status = object->Status;
    // The condition mirrors the branch that called Apply: the earlier target is selected again
    // only where it may have moved. status is already read by then.
    if (!a.empty() && !Expander.InPattern())
        Targets.SelectTargetById(remembered);
    return Str(status);
}

std::string VariableFunctions::Method(const std::string& name, const std::string& argument, bool& userDefined)
{
    // The part after the last dot holds no further dot, so the Call below cannot come straight
    // back here. In «range(1,3).size» the object "range(1,3)" is itself evaluated, and size then
    // counts its three elements.
    const std::size_t dot = GbkScan::FindLast(name, '.');
    const std::string object = name.substr(0, dot);
    const std::string method = name.substr(dot + 1);
    std::string value;
    // An object that names nothing stands for its own text, so a plain word can be the first
    // argument.
    if (!object.empty() && !Expander.EvaluateVariable(object, value))
        value = object;
    // With no argument the comma is left out too, as it would add an empty argument.
    const std::string text = argument.empty() ? value : value + "," + argument;
    return Call(method, text, ArrayText::Split(text), userDefined);
}

std::string VariableFunctions::UserFunction(const std::string& name, const std::vector<std::string>& args,
                                            bool& userDefined)
{
    // The '(' in the prefix keeps f from finding fx(...). A function is a variable named with its
    // parameter list, such as «f(x,y)».
    const std::string prefix = name + "(";
    const std::string* body = nullptr;
    std::vector<std::string> parameters;
    for (const auto& [variable, value] : Host.Variables()) {
        // Names no longer than the prefix are skipped, since cutting off the final character below
        // would otherwise go below zero.
        if (variable.size() <= prefix.size() || variable.compare(0, prefix.size(), prefix) != 0)
            continue;
        body = &value;
        parameters = ArrayText::Split(variable.substr(prefix.size(), variable.size() - prefix.size() - 1));
        // A definition with exactly as many parameters as arguments ends the search; failing that,
        // the last one visited is used. Extra arguments are then ignored, and too few give an
        // empty result.
        if (parameters.size() == args.size())
            break;
    }
    if (!body || args.size() < parameters.size())
        return {};
    std::string result = *body;
    // Going from the last parameter to the first puts p10 in before p1, which would otherwise
    // replace the start of p10.
    for (std::size_t i = parameters.size(); i-- > 0;)
        result = ReplaceAll(result, parameters[i], args[i]);
    // With the body «[x+y]», f(2,3) returns «[2+3]»; this flag keeps those brackets live, so
    // Expand makes 5 of it in its next round.
    userDefined = true;
    return result;
}

}  // namespace pellor
