#pragma once
// What expansion, functions, conditions and targets need of the client: the
// world model and variables they read, the target state they change, and a
// few services. The console implements it; tests use a plain one.
#include "pellor/automation/expression/ScriptLists.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace pellor {

class ObjectContainer;
class ObjectListBox;
class PatternMatcher;
class PlayerCharacter;
class UserRecord;

class ExpressionHost {
public:
    using Table = std::unordered_map<std::string, std::string>;

    virtual ~ExpressionHost() = default;

    virtual Table& Variables() = 0;
    virtual PlayerCharacter& Player() = 0;
    virtual ObjectContainer& Scene() = 0;
    virtual ObjectListBox& SideList() = 0;
    virtual std::vector<UserRecord>& Users() = 0;
    virtual int32_t InFight() = 0;
    virtual int32_t SideTab() = 0;
    virtual int64_t& TargetId() = 0;
    virtual bool& UserLookupPending() = 0;
    virtual std::string& LookupName() = 0;
    // The loaded script's placeholders and lists (empty without a script).
    virtual ScriptLists& Script() = 0;
    virtual const PatternMatcher& Matcher() = 0;

    // The 调试 switch.
    virtual bool Debug() = 0;
    virtual void Print(const std::string& text, bool raw) = 0;

    // The target's faces other than TargetId and _目标.
    virtual void ShowTargetCaption(const std::string& caption) = 0;
    virtual void RebuildActionMenu() = 0;
    // Team-leader mode: live followers select the id (-1 for the own character).
    virtual void TellFollowersTarget(int64_t id) {}
    // Followers first (leader mode, unless the line holds "!lead"), then the
    // server with the own id in front.
    virtual void ForwardAndSend(const std::string& line) = 0;

    // The runtime library's rand(): 0 to 32767.
    virtual int Rand15() = 0;
    // Seconds until the alarm is due; 0 when none runs.
    virtual double AlarmSecondsLeft() { return 0.0; }

    // The capture patterns belong to the automation engine; false while it
    // has none to offer.
    virtual bool AddCapturePattern(const std::string& element) { return false; }
    virtual bool RemoveCapturePatterns(const std::string& patternText) { return false; }

    // A word whose service this build does not offer yet.
    void PrintUnavailable(const std::string& word) { Print("【系统】" + word + "：此功能尚未提供。\n", false); }
};

}  // namespace pellor
