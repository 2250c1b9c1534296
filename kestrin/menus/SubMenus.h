#pragma once
// Second-level menus opened by "_" commands, the skill list, the channel
// choice and the skill and spell tooltips. Each fills the session's command
// menu and ends by showing it through the host.
#include <cstdint>

namespace kestrin {

class Character;
class GameSession;
class MenuHost;

class SubMenus {
public:
    SubMenus(GameSession& session, MenuHost& host) : session_(session), host_(host) {}

    // 1 when the command began with "_" (it is then consumed).
    int BuildSubMenu(const char* command);
    void BuildSkillMenu(Character* character);
    void BuildChannelMenu();
    void BuildSkillTip(const char* skillName);
    void BuildSpellTip(const char* text);

private:
    void AddEnableKinds(Character* p);
    void AddEnableSkills(Character* p, const char* kind);
    void AddCast(Character* p);
    void AddSettings();
    void AddChannelSettings(Character* p);
    void AddCarried(Character* p, const char* verb, const char* receiver);

    GameSession& session_;
    MenuHost& host_;
};

}  // namespace kestrin
