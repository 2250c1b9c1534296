/*
 * Joins three roles in one object: the session calls its On... overrides as the game's state
 * changes, the menus use it to send lines and open prompts, and the pages reach the session and
 * the pop-up through it. The helper members hold this same object, so what they do comes back into
 * it. The selection and shopRequest_ tie a menu choice to a later table reply: the trade dialog
 * opens for a vendor table only while both hold the same non-zero id.
 */
#pragma once
// The session bound to the windows: prints go to the main window's output,
// connecting sends the login line, a lost link forgets the player, menus
// show in the pop-up panel, the room's records drive the game view.
#include "kestrin/menus/LocalCommands.h"
#include "kestrin/menus/MenuHost.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/shell/InventoryGrid.h"
#include "kestrin/shell/SceneHooks.h"
#include "kestrin/shell/ShellSceneHost.h"

#include <functional>
#include <memory>

namespace kestrin {

class AmountDlg;
class TextInputDlg;
class WalkBinding;

// Works without a main window: prints and page refreshes then do nothing, while the grid, the
// selection and the walk still change. Prompts open without a parent in that case.
class UiSession : public GameSession, public MenuHost, public PageHost {
public:
    UiSession();
    // Must stay defined in the .cpp file, where WalkBinding is complete; destroying walk_ through
    // the forward declaration above would not compile.
    ~UiSession() override;

    void PrintText(const char* text) override;
    void OnConnected() override;
    void OnDisconnected() override;
    void Disconnect() override;
    void RouteText(const char* text) override;
    void OnLoginRefused(const char* text) override;
    void OnLoginAccepted(Character* player, int32_t grant) override;
    void EnterScene(const char* roomName, const char* roomId, const char* arrival, int32_t fightRoom) override;
    void OnSelectionChanged() override;
    void ShowMenu(int32_t placement) override;
    int HandleLocalCommand(const char* text) override;
    void OnSkillDataChanged(Character* character) override;
    void OnSkillChanged(Skill* skill) override;
    void OnCharacterChanged(Character* player) override;
    void OnStatusChanged(WorldObject* object, int32_t kind, int32_t value) override;
    void OnMagicEffect(WorldObject* caster, WorldObject* target, int32_t animation, int32_t kind) override;
    void OnFightAction(WorldObject* attacker, WorldObject* victim, int32_t damage, int32_t hitKind, const char* text,
                       const char* attackKind) override;
    void RefreshPages(int32_t value) override;
    void OnObjectEnteredRoom(WorldObject* object, int32_t isCharacter, int32_t fightRoom) override;
    void OnObjectLeftRoom(WorldObject* object, int32_t isCharacter, int32_t fightRoom) override;
    void OnRoomObjectChanged(WorldObject* object, int32_t isCharacter, int32_t fightRoom) override;
    void OnObjectAddedToContainer(WorldObject* object, WorldObject* container) override;
    void OnObjectLeftContainer(WorldObject* object, WorldObject* container) override;
    void OnItemAddedToPlayer(WorldObject* object, Character* player) override;
    void OnItemLeftPlayer(WorldObject* object) override;
    void OnCarriedItemChanged(WorldObject* object, Character* player) override;
    void OnEquipmentChanged(Character* player, WorldObject* object, int32_t equipped) override;
    void OnExitsChanged(RoomExit* exit) override;
    void OnGoodsListChanged() override;
    void OnTableChanged() override;
    // Private messages, friends and the users online.
    void OnTell(const char* senderId, const char* senderName, const char* text) override;
    void OnFriendChanged(WorldObject* user, int32_t added) override;
    void OnUserRecord(WorldObject* user) override;
    void OnUserListChanged() override;
    void OnEmoteListChanged() override;
    void RefreshEmotePage();
    // After the connection closed.
    void ForgetPlayer();
    // The automatic walk and the map graph.
    WalkBinding& Walk() { return *walk_; }

    // Action menus and the menus built from them.
    void OpenObjectMenu() override;
    // Returns 0 when there is nothing to refresh and 1 when OpenObjectMenu may show the result; it
    // shows nothing itself.
    int BuildObjectMenu();
    void RefreshObjectMenu();
    void MenuBack() override;
    void BuildChannelMenu() { local_.Menus().BuildChannelMenu(); }
    void BuildSkillMenu(Character* character) { local_.Menus().BuildSkillMenu(character); }
    void BuildSkillTip(const char* skill) override { local_.Menus().BuildSkillTip(skill); }
    void BuildSpellTip(const char* text) override { local_.Menus().BuildSpellTip(text); }
    // The id last given to SetShopRequest, with 0 for no request.
    int32_t ShopRequest() const { return shopRequest_; }
    const InventoryGrid& Inventory() const { return inventory_; }

    // The modal prompts; exec() unless set (tests answer them here).
    std::function<int(AmountDlg&)> runAmountDialog;
    // Replaces exec(), so it must fill dlg.text itself and return a dialog code; any code but
    // QDialog::Accepted counts as a cancel.
    std::function<int(TextInputDlg&)> runTextDialog;

    // What the menus need of the windows.
    void SendLine(const std::string& line) override;
    // *amount is written only when the result is kEntered; on kAll and kCancelled it keeps its old
    // value.
    PromptResult RunAmountPrompt(int32_t* amount) override;
    // *text receives GBK, and only when the result is true.
    bool RunTextPrompt(std::string* text) override;
    void SetChannelCaption(const std::string& caption) override;
    void RefreshFriendPage() override;
    void RefreshUserListIfShown() override;
    // Sets the id alone. OnSelectionChanged does not run, so an open trade dialog stays and the
    // object menu is not rebuilt; a caller that wants either must do it.
    void SetSelectedIdQuietly(int32_t id) override { selectedId_ = id; }
    void SetShopRequest(int32_t id) override { shopRequest_ = id; }
    void Trace(const std::string& text) override;

    // What the pages and panels need besides the menus.
    GameSession& Session() override { return *this; }
    void ShowPopup(bool show, bool textMode) override;

private:
    void RefreshMapPage();
    void RefreshItemPanel();
    void RefreshIfSelected(WorldObject* object);

    // Declared before sceneHost_ and therefore destroyed after it, since the scene host reaches
    // the walk through Walk().
    std::unique_ptr<WalkBinding> walk_;
    // Registered as the global scene host by the constructor and withdrawn in the destructor's
    // body, before any member is gone.
    ShellSceneHost sceneHost_{*this};
    SceneHooks scene_{*this};
    // Items carried but not worn, kept in step by the item and equipment handlers.
    InventoryGrid inventory_;
    LocalCommands local_;
    // OnTableChanged tests for 0 first, so no request and no selection do not count as a match.
    int32_t shopRequest_ = 0;
};

}  // namespace kestrin
