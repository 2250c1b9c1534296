#pragma once
// The automation engine's view of the console window: every call but
// CallOnUi and PostToUi runs on the UI thread.
#include "pellor/automation/engine/AutomationHost.h"

#include <functional>
#include <string>

namespace pellor {

class ConsoleDlg;

class ConsoleEngineHost : public AutomationHost {
public:
    explicit ConsoleEngineHost(ConsoleDlg& dialog) : Dlg(dialog) {}

    // A command path of a test's own; unset, commands go to the console's interpreter.
    std::function<int(const std::string& command, int delayMs)> Interpreter;

    bool CallOnUi(const std::function<void()>& call) override;
    int RunCommand(const std::string& command, int delayMs) override;
    int ExecuteCommand(const std::string& command, int delayMs) override;
    void Print(const std::string& text, bool raw) override;
    void SendLine(const std::string& line) override;
    bool SetTarget(const std::string& objText) override;
    void SelectTargetById(int64_t id) override;
    int64_t TargetId() override;
    bool InFight() override;
    bool FollowerInScene(const std::string& pattern) override;
    void AddExperience(int64_t amount) override;
    std::string ExpandVariables(const std::string& text, bool fromPattern, bool* complete) override;
    void SetVariable(const std::string& name, const std::string& value) override;
    void LoopStateChanged(bool on) override;
    void ShowMessage(const std::string& text) override;
    std::string CurrentRoomName() override;
    PlayerCharacter& Player() override;
    std::vector<GoodsRecord>& ShopGoods() override;
    void SetBuyInProgress(bool on) override;
    ObjectListBox& SideList() override;

private:
    ConsoleDlg& Dlg;
};

}  // namespace pellor
