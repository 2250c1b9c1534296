/*
 * Turns session events into window and scene updates, and runs the menus, prompts and printing
 * that go with them. Handlers of room changes first pass the change to scene_, then refresh the
 * pages that show it; window calls are skipped while MainWindowHandle is null. RefreshObjectMenu
 * rebuilds the object menu and redraws the pop-up through ShowMenu only when it is already
 * visible. An arrival in a room runs from EnterScene to the scene, the menus and then the
 * automatic walk, whose listeners are told through Notify once its state has changed.
 */
#include "kestrin/shell/UiSession.h"

#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/menus/ObjectMenu.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/shell/AmountDlg.h"
#include "kestrin/shell/LineKinds.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/TextInputDlg.h"
#include "kestrin/walk/qt/WalkBinding.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/sound/GameSound.h"
#include "platform/text/TextCodec.h"
#include "kestrin/scene/Map.h"

namespace kestrin {
using namespace ::platform;

// The walk receives a function instead of a window pointer, so MainWindowHandle is read when the
// walk asks for it and the session can be built before the window exists.
UiSession::UiSession()
    : walk_(std::make_unique<WalkBinding>(*this, [] { return static_cast<WalkWindow*>(MainWindowHandle); })),
      local_(*this, *this)
{
    // A non-zero result means that the automatic walk took the line as its own command; only then
    // has its state possibly changed and listeners are told.
    SetAutoPathHandler([this](const char* line) {
        const int taken = walk_->Path().AutoPathCommand(line);
        if (taken)
            walk_->Notify();
        return taken;
    });
    // A step of the automatic walk must not race the scene's own walk to an exit.
    walk_->clearExitWalk = [] {
        if (Map* map = Map::Current()) {
            map->walkToExit = false;
            map->targetExitName.clear();
        }
    };
    SetSceneHost(&sceneHost_);
}

UiSession::~UiSession()
{
    // Unregisters only its own host: if another session has registered one since, that
    // registration must survive this destructor.
    if (&TheSceneHost() == &sceneHost_)
        SetSceneHost(nullptr);
}

void UiSession::PrintText(const char* text)
{
    if (MainWindowHandle && text)
        MainWindowHandle->PrintLine(text);
}

void UiSession::OnConnected()
{
    SendLogin();
    SetConnected();
}

void UiSession::OnDisconnected()
{
    SceneEntered = 1;
    Disconnect();
    theEngine.InWorld = 0;
    ClearConnected();
}

void UiSession::Disconnect()
{
    // InWorld is already 0 when the base class starts to close the link, so code reached from
    // there sees the player as out of the world.
    theEngine.InWorld = 0;
    GameSession::Disconnect();
}

void UiSession::RouteText(const char* text)
{
    // With classification off, every line goes to the ordinary output, and chat goes there in
    // either mode. With it on, a fight line reaches the fight view from any room.
    if (!theDisplayState.messageClassification || IsChatLine(text)) {
        PrintText(text);
        return;
    }
    // A line of neither kind goes where the room is: a fight room's to the fight view.
    if (!IsFightLine(text) && CurrentRoom().GetInt("is_fightroom") == 0) {
        PrintText(text);
        return;
    }
    if (MainWindowHandle && text)
        MainWindowHandle->PrintFightLine(text);
    else
        PrintText(text);
}

void UiSession::OnLoginRefused(const char* text)
{
    PrintText(text);
    SceneEntered = 1;
    Disconnect();
}

void UiSession::EnterScene(const char* roomName, const char* roomId, const char* arrival, int32_t fightRoom)
{
    // The scene takes the new room first; the menu and map refreshes below come after it.
    scene_.EnterScene(roomName, roomId, arrival, fightRoom);
    RefreshObjectMenu();
    RefreshMapPage();
    if (!fightRoom && MainWindowHandle)
        MainWindowHandle->RefreshExitList();
    // The new room is made current before the walk hears of the arrival, so AutoPathOnSceneEntered
    // works from the room just entered. Null names are turned into empty strings for
    // SetCurrentRoom.
    walk_->Path().SetCurrentRoom(roomName ? roomName : "", roomId ? roomId : "");
    walk_->Path().AutoPathOnSceneEntered(roomName, roomId, fightRoom != 0);
    walk_->Notify();
    SceneEntered = 1;
}

void UiSession::OnSelectionChanged()
{
    if (MainWindowHandle)
        MainWindowHandle->HideTradeDlg();
    RefreshObjectMenu();
}

void UiSession::ForgetPlayer()
{
    if (ClientClosing)
        return;
    // The walk is stopped and its room blanked while the player still exists, and listeners hear
    // of it then; the player is dropped last.
    walk_->Path().AutoPathCancel(false);
    walk_->Path().SetCurrentRoom("", "");
    walk_->Notify();
    SetPlayer(nullptr);
}

// ---- menus ----

void UiSession::ShowMenu(int32_t placement)
{
    MainWnd* w = MainWindowHandle;
    if (!w)
        return;
    CommandMenu& menu = Menu();
    std::string title, text;
    // A waiting extra text goes before the entries. It is shown alone and the call ends, so the
    // entries appear only at a later call, when no extra is left.
    if (menu.NextExtra(&title, &text)) {
        w->SetPopupText(title, text);
        w->ShowPopup(true, placement != 0);
        return;
    }
    w->ClearPopup();
    const CommandMenu::Level* level = menu.CurrentEntries();
    // With no level to show, the tag decides: non-zero closes the panel, while 0 rebuilds the
    // object menu, which calls ShowMenu again if something was built and the pop-up is visible.
    if (!level) {
        if (menu.Tag() != 0)
            w->ShowPopup(false, false);
        else
            RefreshObjectMenu();
        return;
    }
    for (const CommandMenu::Entry& e : level->entries)
        w->AddPopupItem(e.label, e.command, e.data);
    // A level's own title wins; an untitled level takes the player's name, or stays untitled when
    // there is no player.
    w->SetPopupTitle(!level->title.empty() || !Player() ? level->title : Player()->DisplayName());
    w->ShowPopup(true, placement != 0);
}

int UiSession::HandleLocalCommand(const char* text)
{
    return local_.Handle(text);
}

void UiSession::OnSkillDataChanged(Character* character)
{
    // Another character's skills are offered as a menu, while a null character or the player's own
    // refreshes the skill page.
    if (character && character != Player())
        BuildSkillMenu(character);
    else if (MainWindowHandle)
        MainWindowHandle->RefreshSkillPage();
}

void UiSession::OnSkillChanged(Skill*)
{
    if (MainWindowHandle)
        MainWindowHandle->RefreshSkillPage();
}

void UiSession::OnCharacterChanged(Character* player)
{
    scene_.CharacterChanged(player);
    if (MainWindowHandle && Player())
        MainWindowHandle->RefreshPersonPage();
    // The load in the items list's header follows the character record.
    RefreshItemPanel();
}

void UiSession::RefreshPages(int32_t)
{
    RefreshMapPage();
    if (MainWindowHandle && Player())
        MainWindowHandle->RefreshPersonPage();
}

void UiSession::RefreshMapPage()
{
    if (MainWindowHandle)
        MainWindowHandle->RefreshMapPage();
}

void UiSession::RefreshItemPanel()
{
    if (MainWindowHandle)
        MainWindowHandle->RefreshItemList();
}

void UiSession::RefreshIfSelected(WorldObject* object)
{
    // Compared by id, so changes to objects that are not selected cause no menu rebuild.
    if (object && object->GetInt("object") == SelectedId())
        RefreshObjectMenu();
}

void UiSession::OnObjectEnteredRoom(WorldObject* object, int32_t isCharacter, int32_t fightRoom)
{
    scene_.ObjectEntered(object, isCharacter, fightRoom);
    RefreshMapPage();
}

void UiSession::OnObjectLeftRoom(WorldObject* object, int32_t isCharacter, int32_t fightRoom)
{
    scene_.ObjectLeft(object, isCharacter, fightRoom);
    RefreshMapPage();
    RefreshIfSelected(object);
}

void UiSession::OnRoomObjectChanged(WorldObject* object, int32_t, int32_t)
{
    scene_.ObjectChanged(object);
    RefreshMapPage();
    RefreshIfSelected(object);
}

void UiSession::OnObjectAddedToContainer(WorldObject*, WorldObject* container)
{
    RefreshIfSelected(container);
}

void UiSession::OnObjectLeftContainer(WorldObject*, WorldObject* container)
{
    RefreshIfSelected(container);
}

void UiSession::OnLoginAccepted(Character*, int32_t)
{
    // The grid lives as long as this session object, so without clearing, items of an earlier
    // login would remain in it.
    inventory_.Clear();
}

void UiSession::OnItemAddedToPlayer(WorldObject* object, Character*)
{
    if (object)
        inventory_.Place(0, *object);
    RefreshItemPanel();
}

void UiSession::OnItemLeftPlayer(WorldObject* object)
{
    RefreshItemPanel();
    if (object)
        inventory_.Remove(*object);
    RefreshIfSelected(object);
}

void UiSession::OnCarriedItemChanged(WorldObject* object, Character*)
{
    RefreshItemPanel();
    RefreshIfSelected(object);
}

void UiSession::OnEquipmentChanged(Character*, WorldObject* object, int32_t equipped)
{
    // A worn item takes no place in the grid: equipping removes it and taking it off places it
    // again. The panel is refreshed after the grid has settled.
    if (object && equipped)
        inventory_.Remove(*object);
    else if (object)
        inventory_.Place(0, *object);
    RefreshItemPanel();
}

void UiSession::OnExitsChanged(RoomExit*)
{
    if (MainWindowHandle)
        MainWindowHandle->RefreshExitList();
    scene_.ExitsChanged();
}

// A missing caster (not registered) is shown by a mark instead of a name.
void UiSession::OnMagicEffect(WorldObject* caster, WorldObject* target, int32_t animation, int32_t kind)
{
    const std::string who = caster ? caster->DisplayName() : "?";
    const std::string n = std::to_string(animation);
    std::string line;
    // Kind 2 is a spell on a target, 1 on the caster, 5 on the caster's side and 6 on the enemy
    // side. Only kind 2 needs a target. With caster A, target B, animation 7 and kind 2 the line
    // reads "播放动画: A 攻击 B. 动画<7>".
    switch (kind) {
    case 2:
        line = target ? "播放动画: " + who + " 攻击 " + target->DisplayName() + ". 动画<" + n + ">"
                      : "错误:对敌魔法没有目标!";
        break;
    case 1:
        line = "播放动画: " + who + " 对自己. 动画<" + n + ">";
        break;
    case 5:
        line = "播放动画: " + who + " 对本方全体. 动画<" + n + ">";
        break;
    case 6:
        line = "播放动画: " + who + " 对敌全体. 动画<" + n + ">";
        break;
    default:
        line = "动画错误!";
        break;
    }
    PrintText(line.c_str());
}

void UiSession::OnFightAction(WorldObject* attacker, WorldObject* victim, int32_t damage, int32_t hitKind,
                              const char* text, const char* attackKind)
{
    scene_.FightAction(attacker, victim, damage, hitKind, attackKind);
    RefreshMapPage();
    // A null text becomes an empty line, which is still printed.
    const std::string line = text ? text : "";
    // PrintText is virtual, so a derived session can still catch the line here; this class's own
    // version prints nothing without a window.
    if (!MainWindowHandle)
        PrintText(line.c_str());
    else if (theDisplayState.messageClassification)
        MainWindowHandle->PrintFightLine(line);
    else
        MainWindowHandle->PrintLine(line);
}

void UiSession::OnStatusChanged(WorldObject* object, int32_t kind, int32_t value)
{
    scene_.StatusChanged(object, kind, value);
    RefreshMapPage();
    if (MainWindowHandle && Player())
        MainWindowHandle->RefreshPersonPage();
    RefreshIfSelected(object);
}

void UiSession::OnGoodsListChanged()
{
    if (MainWindowHandle)
        MainWindowHandle->ShowTradeDlg();
}

void UiSession::OnTableChanged()
{
    const ValueTree& table = TableTree();
    const std::string name = table.GetString("table");
    // Nothing asked and nothing selected is no request.
    const bool asked = shopRequest_ != 0 && shopRequest_ == SelectedId();
    if (name == "vendor") {
        // A reply that arrives after the selection has moved on is dropped quietly, so no trade
        // dialog opens for the wrong object.
        if (asked && MainWindowHandle) {
            // The trade code is the last decimal digit of total: 123 gives 3.
            SetTradeCode(table.GetInt("total") % 10);
            MainWindowHandle->ShowTradeDlg();
        }
        return;
    }
    if (name == "vendormagic" || name == "lansquenet") {
        if (asked && MainWindowHandle)
            MainWindowHandle->ShowTradeDlg();
        return;
    }
    // Any other table is printed as text, one tab-separated line per row. The header comes from
    // the keys of the first row alone, so rows with other keys do not line up with it.
    PrintText(("表名：" + name).c_str());
    bool first = true;
    for (const auto& [key, row] : table.Children()) {
        if (first) {
            std::string header;
            for (const auto& [k, v] : row->Strings())
                header += k + "\t";
            PrintText(header.c_str());
            first = false;
        }
        std::string line;
        for (const auto& [k, v] : row->Strings())
            line += v + "\t";
        PrintText(line.c_str());
    }
}

int UiSession::BuildObjectMenu()
{
    return ObjectMenu::Build(*this);
}

void UiSession::OpenObjectMenu()
{
    // Only a result of exactly 1 opens the pop-up, whereas RefreshObjectMenu goes on for any
    // non-zero result.
    if (BuildObjectMenu() == 1)
        ShowMenu(1);
}

void UiSession::RefreshObjectMenu()
{
    // A result of 0 leaves both the pop-up and the target button as they were.
    if (BuildObjectMenu() == 0)
        return;
    // A closed pop-up stays closed: a refresh may replace what the user is looking at but must not
    // open the panel unasked.
    if (MainWindowHandle && MainWindowHandle->IsPopupVisible())
        ShowMenu(1);
    if (MainWindowHandle)
        MainWindowHandle->UpdateTargetButton();
}

void UiSession::MenuBack()
{
    CommandMenu& menu = Menu();
    // At the top level there is nothing to go back to, so the menu is emptied. The tag is carried
    // over the Clear because ShowMenu needs it to choose between closing the panel and rebuilding
    // the object menu.
    if (!menu.Back()) {
        const int32_t tag = menu.Tag();
        menu.Clear();
        menu.SetTag(tag);
    }
    ShowMenu(1);
}

void UiSession::ShowPopup(bool show, bool textMode)
{
    if (MainWindowHandle)
        MainWindowHandle->ShowPopup(show, textMode);
}

void UiSession::SendLine(const std::string& line)
{
    SendCommandLine(line.c_str());
}

MenuHost::PromptResult UiSession::RunAmountPrompt(int32_t* amount)
{
    AmountDlg dlg(MainWindowHandle);
    const int code = runAmountDialog ? runAmountDialog(dlg) : dlg.exec();
    // kAll is a result code of its own, so it must be tested before everything but Accepted is
    // treated as a cancel.
    if (code == AmountDlg::kAll)
        return kAll;
    if (code != QDialog::Accepted)
        return kCancelled;
    *amount = dlg.amount;
    return kEntered;
}

bool UiSession::RunTextPrompt(std::string* text)
{
    TextInputDlg dlg(MainWindowHandle);
    const int code = runTextDialog ? runTextDialog(dlg) : dlg.exec();
    if (code != QDialog::Accepted)
        return false;
    *text = dlg.text;
    return true;
}

void UiSession::SetChannelCaption(const std::string& caption)
{
    if (MainWindowHandle)
        MainWindowHandle->SetChannelCaption(caption);
}

void UiSession::RefreshFriendPage()
{
    if (MainWindowHandle)
        MainWindowHandle->RefreshFriendPage();
}

void UiSession::RefreshUserListIfShown()
{
    if (MainWindowHandle && MainWindowHandle->IsUserListVisible())
        OnUserListChanged();
}

void UiSession::RefreshEmotePage()
{
    FriendsWindow* friends = MainWindowHandle ? MainWindowHandle->FriendPage() : nullptr;
    // Refilled only in emote mode, so that a page showing friends is left alone.
    if (friends && friends->EmoteMode())
        friends->FillEmoteList();
}

void UiSession::OnEmoteListChanged()
{
    RefreshEmotePage();
}

void UiSession::OnTell(const char* senderId, const char* senderName, const char* text)
{
    FriendsWindow* friends = MainWindowHandle ? MainWindowHandle->FriendPage() : nullptr;
    if (!friends)
        return;
    const std::string id = senderId ? senderId : "", name = senderName ? senderName : "", said = text ? text : "";
    // A true result means that the friend page took the message, and a sound is enough. Otherwise
    // the sender is announced in the output as a stranger, with the line cut at 1023.
    if (friends->OnTell(id, name, said)) {
        theGameSound.PlayEffect(0, theGameSound.x, theGameSound.y, theGameSound.z, 0);
        return;
    }
    PrintText(TextCodec::Cut("$HIG【陌生人 " + name + "(" + id + ")】告诉你:" + said, 1023).c_str());
}

void UiSession::OnFriendChanged(WorldObject* user, int32_t added)
{
    if (MainWindowHandle)
        MainWindowHandle->RefreshFriendPage();
    // A removal ends here; only an added user can show up in the online list or be the one the
    // player waits for.
    if (!added || !user)
        return;
    if (MainWindowHandle && MainWindowHandle->IsUserListVisible())
        OnUserListChanged();
    Character* player = Player();
    if (player && user->GetInt("download") != 0) {
        if (user->GetString("id") == player->GetString("wait_target"))
            SelectObject(user->GetInt("object"));
        // Removed on a match and a mismatch alike, so the first downloaded record ends the wait.
        player->RemoveKey("wait_target");
    }
}

void UiSession::OnUserRecord(WorldObject* user)
{
    RefreshUserListIfShown();
    // Records of users who are not friends only update the online list; they never touch the
    // selection or wait_target.
    if (!user || user->GetInt("is_friend") == 0)
        return;
    if (MainWindowHandle)
        MainWindowHandle->RefreshFriendPage();
    if (Character* player = Player()) {
        if (user->GetString("user_id") == player->GetString("wait_target"))
            SelectObject(user->GetInt("object"));
        player->RemoveKey("wait_target");
    }
}

void UiSession::OnUserListChanged()
{
    if (MainWindowHandle)
        MainWindowHandle->ShowUserListDlg();
}

void UiSession::Trace(const std::string& text)
{
    // Passed as an argument and not as the format, so a percent sign in the text prints as it is.
    DebugTrace("%s", text.c_str());
}

}  // namespace kestrin
