#pragma once
// The console's pop-up list of actions for the current target: the items,
// their order, the geometry of the window that shows them, what each item
// does when chosen, and the submenus for goods, skills, settings and
// channels. The window itself is an ActionMenuView; the console is the host.
//
// Every public operation runs on the UI thread: a call from another thread
// (a worker running commands) waits there for its turn.
#include "pellor/core/dispatch/ActionMenuHooks.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pellor {

class ActionMenuHost;
class ActionMenuView;
class GameObject;
class ObjectContainer;
class PlayerCharacter;
class ServerRecord;
class ValuePrompt;

class ActionMenu : public ActionMenuHooks {
public:
    // The console's state the menu reads.
    struct World {
        const int64_t& TargetId;
        const int32_t& InFight;
        const ServerRecord& SceneRecord;
        ObjectContainer& Scene;
        PlayerCharacter& Player;
    };
    struct Rect {
        int x = 0, y = 0, width = 0, height = 0;
    };
    static constexpr int kMinZoom = -8;
    static constexpr int kMaxZoom = 26;

    ActionMenu(World world, ActionMenuHost& host, ValuePrompt& prompt);
    ~ActionMenu() override;
    // The window; owned from here on.
    void SetView(std::unique_ptr<ActionMenuView> view);
    ActionMenuView* View() const { return view_.get(); }

    // ---- items ----
    void AddItem(const std::string& text, int64_t id, const std::string& command,
                 const std::string& sortKey) override;
    void SetTitle(const std::string& text) override;
    void ClearItems() override;
    void SortItems() override;
    int32_t GetItemCount() const;
    std::vector<std::string> GetItemTexts() const;
    std::string GetTitle() const;
    std::string GetItemCommand(int32_t i) const;
    bool ClickAt(int32_t x, int32_t y);
    bool ChooseItem(int32_t n);
    void PresetInput(const std::string& text);

    // ---- contents and running ----
    void BuildForTarget() override;
    int32_t RunItem(int32_t index);
    void BuildSellMenu() override;

    // ---- window state ----
    void Layout() override;
    void Redraw() override;
    bool IsShown() const override;
    void Show() override;
    void Hide();
    // Row under a client point, -1 for none.
    int32_t HitTest(int32_t x, int32_t y) const;
    // Where the window goes for an owner whose window spans left..right from top.
    Rect PlaceBeside(int32_t left, int32_t top, int32_t right) const;
    int32_t Width() const;
    int32_t Height() const;
    // Ctrl+wheel: two steps a notch, held to kMinZoom..kMaxZoom.
    void Zoom(bool forward);

    // ActionMenuHooks
    bool SellMenuOpen() const override { return SellMenuOpen_; }
    bool SubmenuOpen() const override { return SubmenuOpen_; }
    void SetSubmenuOpen(bool open) override { SubmenuOpen_ = open; }

    // Fields, as the window and the tests see them.
    bool SubmenuOpen_ = false;
    bool SellMenuOpen_ = false;
    std::vector<std::string> ItemTexts;
    std::vector<std::string> ItemCommands;
    std::vector<int64_t> ItemIds;
    std::vector<std::string> SortKeys;
    std::string MenuTitle = "未知目标";
    std::string PresetText;
    bool PresetPending = false;
    int32_t LastHoverIndex = -1;
    int32_t HoverIndex = -1;
    bool CtrlDown = false;
    bool ButtonPressed = false;
    int32_t ZoomStep = 0;
    int32_t LineHeight = 16;
    int32_t TopOffset = 40;
    int32_t FontWidth = 6;

private:
    void Refresh();
    void StartSubmenu();
    // Runs a call on the UI thread: at once when already there.
    void OnUi(const std::function<void()>& call) const;

    void BuildNoTarget();
    void BuildSelf();
    void BuildCarried(const GameObject& o);
    void BuildSceneObject(const GameObject& o);

    int32_t RunValueTemplate(std::string key, int64_t id);
    int32_t RunSettings(const std::string& key, int64_t id);
    void BuildObjectSubmenu(const std::string& key);
    void BuildChannelMenu(int64_t id);
    void SendLine(const std::string& text);
    void ExecuteLine(const std::string& text);
    void EndRule(const std::string& key);

    int32_t BuildSpellMenu();
    void BuildPracticeMenu(int64_t id);
    void BuildEnableList();
    void BuildEnableChoices(const std::string& base);
    void BuildAbandonMenu(const std::string& rest, int64_t id);

    World w_;
    ActionMenuHost& host_;
    ValuePrompt& prompt_;
    std::unique_ptr<ActionMenuView> view_;
};

}  // namespace pellor
