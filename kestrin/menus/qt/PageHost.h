#pragma once

namespace kestrin {

// What the side pages, the pop-up panel, the items panel and the trade
// dialog need of the program: the session, its action menus, and the
// main window's pop-up panel (which may not exist).
class GameSession;

class PageHost {
public:
    virtual ~PageHost() = default;
    virtual GameSession& Session() = 0;
    // Builds the selection's action menu and shows it.
    virtual void OpenObjectMenu() = 0;
    // One level back in the shown menu.
    virtual void MenuBack() = 0;
    virtual void BuildSkillTip(const char* skill) = 0;
    virtual void BuildSpellTip(const char* text) = 0;
    // Shows or hides the pop-up panel; nothing without a main window.
    virtual void ShowPopup(bool show, bool textMode) = 0;
};

}  // namespace kestrin
