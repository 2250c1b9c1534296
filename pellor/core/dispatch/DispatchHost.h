#pragma once
// What the record dispatcher needs of the window around it, besides the
// state it changes directly (see RecordDispatcher::State).
#include <cstdint>
#include <string>

namespace pellor {

class ActionMenuHooks;
class ServerRecord;

class DispatchHost {
public:
    virtual ~DispatchHost() = default;
    // A command message line; inertLinks for text another player wrote.
    virtual void Print(const std::string& text, bool inertLinks) = 0;
    virtual void SendLine(const std::string& text) = 0;
    virtual void SendLocate(int64_t ownId) = 0;
    // 0 clears the target: followers told, menu rebuilt, caption and _目标 reset.
    virtual void SelectTargetById(int64_t id) = 0;
    virtual void ShowTargetCaption(const std::string& text) = 0;
    // Null while there is no action menu.
    virtual ActionMenuHooks* Menu() = 0;
    virtual void ShowConnectedIcon() = 0;
    // The online-users dialog takes the record when it is open and visible.
    virtual bool OnlineDialogTakes(const ServerRecord& record) = 0;
    // Nanoseconds of the performance-counter stand-in.
    virtual int64_t CounterNow() = 0;
    // Asks for the details of own skills not known yet.
    virtual void RequestSkillDetails() = 0;
    // Talk menus pop up only outside silent mode and while the window shows.
    virtual bool MayPopUpMenu() = 0;
    // Once per run, at the first sheet: a script without a Name takes the own
    // name and id and prepares its items again.
    virtual void NameUnnamedScript(const std::string& name, const std::string& id) = 0;
    // A record whose handling failed: its raw text goes to the session log.
    virtual void LogFailedRecord(const std::string& text) = 0;
};

}  // namespace pellor
