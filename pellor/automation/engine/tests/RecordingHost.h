#pragma once
// A console without windows for the engine's tests: its "UI thread" is a
// lock that every call through CallOnUi takes, and everything the engine
// does to the console is written to one log.
#include "pellor/automation/engine/AutomationHost.h"
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace pellor {

class RecordingHost : public AutomationHost {
public:
    RecordingHost();

    // Runs the call as the UI thread.
    template <class F> void Ui(F&& f)
    {
        std::lock_guard lock(ui_);
        f();
    }

    bool CallOnUi(const std::function<void()>& call) override;
    int RunCommand(const std::string& command, int delayMs) override;
    int ExecuteCommand(const std::string& command, int delayMs) override;
    void Print(const std::string& text, bool raw) override;
    void SendLine(const std::string& line) override;
    bool SetTarget(const std::string& objText) override;
    void SelectTargetById(int64_t id) override;
    int64_t TargetId() override { return Target; }
    bool InFight() override { return Fighting; }
    bool FollowerInScene(const std::string& pattern) override;
    void AddExperience(int64_t amount) override;
    std::string ExpandVariables(const std::string& text, bool fromPattern, bool* complete) override;
    void SetVariable(const std::string& name, const std::string& value) override;
    void LoopStateChanged(bool on) override;
    void ShowMessage(const std::string& text) override;
    std::string CurrentRoomName() override { return Room; }
    PlayerCharacter& Player() override { return PlayerState; }
    std::vector<GoodsRecord>& ShopGoods() override { return Goods; }
    void SetBuyInProgress(bool on) override { Buying = on; }
    ObjectListBox& SideList() override { return Side; }

    // The log so far, and the entries that begin with a prefix, prefix cut.
    std::vector<std::string> Log();
    std::vector<std::string> Entries(const std::string& prefix);
    // A carried item (UI thread).
    void Carry(int64_t id, const std::string& name, int64_t amount = 1);
    void ClearLog();
    void Shutdown() { std::lock_guard lock(ui_); shutdown_ = true; }

    // State the tests set up (under Ui when engine threads run).
    std::function<int(const std::string& command, int delayMs)> Interpret; // else: logged, 1
    std::function<void(const std::string& line)> OnSend;                 // the server's side
    std::set<std::string> MissingTargets;
    std::set<std::string> FailingCommands; // answered 0
    std::set<std::string> Present;         // followers in the scene
    std::map<std::string, std::string> Variables;
    // Names whose expansion a bound stops: the bracket stays, and the
    // expansion says it did not run to the end.
    std::set<std::string> Unbounded;
    std::string Room;
    int64_t Target = 0;
    bool Fighting = false;
    bool Buying = false;
    int64_t Experience = 0;
    PlayerCharacter PlayerState;
    std::vector<GoodsRecord> Goods;
    ObjectListBox Side;

private:
    void Add(std::string entry);

    std::recursive_mutex ui_;
    std::mutex logMutex_;
    std::vector<std::string> log_;
    bool shutdown_ = false;
};

}  // namespace pellor
