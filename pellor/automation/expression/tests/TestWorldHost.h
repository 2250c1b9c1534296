/*
 * Overrides the virtuals of ExpressionHost with accessors that return references to public
 * members, so a test sets up state directly and sees what the tested code changed in the same
 * objects. Calls that would produce output append to vectors, count, or overwrite the caption, and
 * the test reads these afterwards. Random numbers and the alarm time come from members too, which
 * makes runs repeatable.
 */
#pragma once
// A world for the command language's tests: the model, the variables and the
// target state as plain members, with every print and every sent line kept.
#include "pellor/automation/expression/ExpressionHost.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "pellor/core/model/UserRecord.h"

#include <string>
#include <vector>

namespace pellor {

// Base must be default constructible and declare the virtuals overridden here, so a wider host
// interface built on ExpressionHost can reuse these members.
template <class Base = ExpressionHost>
class TestWorldHostT : public Base {
public:
    using Table = ExpressionHost::Table;

    // The side list is built on the same shared matcher that Matcher() returns, so both match
    // names by one set of rules.
    TestWorldHostT() : sideList(RegexPatternMatcher::Shared())
    {
        player.Id = 812;
        player.Name = "英雄";
        player.IdText = "hero";
    }

    Table& Variables() override { return variables; }
    PlayerCharacter& Player() override { return player; }
    ObjectContainer& Scene() override { return scene; }
    ObjectListBox& SideList() override { return sideList; }
    std::vector<UserRecord>& Users() override { return users; }
    int32_t InFight() override { return inFight; }
    int32_t SideTab() override { return sideTab; }
    int64_t& TargetId() override { return targetId; }
    bool& UserLookupPending() override { return lookupPending; }
    std::string& LookupName() override { return lookupName; }
    ScriptLists& Script() override { return script; }
    const PatternMatcher& Matcher() override { return RegexPatternMatcher::Shared(); }
    bool Debug() override { return debug; }
    // Raw and normal prints go to separate vectors, so the order between the two kinds is not
    // kept.
    void Print(const std::string& text, bool raw) override { (raw ? rawPrinted : printed).push_back(text); }
    void ShowTargetCaption(const std::string& text) override { caption = text; }
    void RebuildActionMenu() override { ++menuRebuilds; }
    void TellFollowersTarget(int64_t id) override { followerTargets.push_back(id); }
    void ForwardAndSend(const std::string& line) override { forwarded.push_back(line); }
    // Cycles through randValues: {3, 7} yields 3, 7, 3 and so on. An empty vector yields 0 and
    // leaves randNext alone, which also avoids a modulo by zero.
    int Rand15() override { return randValues.empty() ? 0 : randValues[randNext++ % randValues.size()]; }
    double AlarmSecondsLeft() override { return alarmLeft; }

    // Adds a scene or carried object; the side list gets a row for it when asked.
    GameObject& AddObject(ObjectContainer& where, int64_t id, const std::string& name, const std::string& idText,
                          int64_t amount = 0)
    {
        GameObject object;
        object.Id = id;
        object.Name = name;
        object.IdText = idText;
        object.Amount = amount;
        where.Objects.push_back(object);
        // Refers to the stored copy, not the local object, so a test can go on to fill in further
        // fields.
        return where.Objects.back();
    }
    void AddRow(const std::string& text, int64_t id = 0)
    {
        // The list takes an id as two parts, so the 64-bit id is split first.
        const RowPair pair = ObjectListBox::SplitId(id);
        sideList.AddRow(text, pair.First, pair.Second);
    }
    // Joins the normal prints with nothing between them; raw prints are left out.
    std::string Joined() const
    {
        std::string all;
        for (const std::string& line : printed)
            all += line;
        return all;
    }

    Table variables;
    PlayerCharacter player;
    ObjectContainer scene;
    ObjectListBox sideList;
    std::vector<UserRecord> users;
    int32_t inFight = 0;
    int32_t sideTab = 0;
    int64_t targetId = 0;
    bool lookupPending = false;
    std::string lookupName;
    ScriptLists script;
    bool debug = false;
    std::vector<std::string> printed;
    std::vector<std::string> rawPrinted;
    std::string caption = "目标";
    int menuRebuilds = 0;
    std::vector<int64_t> followerTargets;
    std::vector<std::string> forwarded;
    std::vector<int> randValues;
    std::size_t randNext = 0;
    double alarmLeft = 0.0;
};

using TestWorldHost = TestWorldHostT<>;

}  // namespace pellor
