#pragma once
// What the automation asks of the console. CallOnUi is the one way from the
// engine's threads to the console: it runs the call on the UI thread and
// waits for it (at once when already there), and refuses once the window
// is closing. Every other operation is called on the UI thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pellor {

class GoodsRecord;
class ObjectListBox;
class PlayerCharacter;

class AutomationHost {
public:
    virtual ~AutomationHost() = default;

    // False when the call did not run (the window is closing).
    virtual bool CallOnUi(const std::function<void()>& call) = 0;

    // ---- UI thread only ----
    // A command as a sent run-command message: "seekcmd" and the repeat
    // memory are the console's business; 0 stops the list.
    virtual int RunCommand(const std::string& command, int delayMs) = 0;
    // The interpreter itself.
    virtual int ExecuteCommand(const std::string& command, int delayMs) = 0;
    virtual void Print(const std::string& text, bool raw) = 0;
    // A command line to the server; the own id is put in front.
    virtual void SendLine(const std::string& line) = 0;
    // An Obj text made the target: false when no such target is there.
    virtual bool SetTarget(const std::string& objText) = 0;
    virtual void SelectTargetById(int64_t id) = 0;
    virtual int64_t TargetId() = 0;
    virtual bool InFight() = 0;
    // A Follow entry is a row of the scene list.
    virtual bool FollowerInScene(const std::string& pattern) = 0;
    virtual void AddExperience(int64_t amount) = 0;
    // fromPattern: a "V@" pattern being tested, which must change nothing.
    // complete: false when a bound stopped the expansion with expressions left.
    virtual std::string ExpandVariables(const std::string& text, bool fromPattern, bool* complete) = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
    virtual void LoopStateChanged(bool on) = 0;
    virtual void ShowMessage(const std::string& text) = 0;
    // Name1 of the room the last scene record named.
    virtual std::string CurrentRoomName() = 0;

    virtual PlayerCharacter& Player() = 0;
    virtual std::vector<GoodsRecord>& ShopGoods() = 0;
    virtual void SetBuyInProgress(bool on) = 0;
    virtual ObjectListBox& SideList() = 0;
};

}  // namespace pellor
