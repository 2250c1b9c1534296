#pragma once
// What the record handlers ask of the action menu: rebuilding it for the
// target or for selling, and filling it with a master's skills, a talk menu
// or a shop page.
#include <cstdint>
#include <string>

namespace pellor {

class ActionMenuHooks {
public:
    virtual ~ActionMenuHooks() = default;
    virtual bool SellMenuOpen() const = 0;
    virtual bool SubmenuOpen() const = 0;
    virtual void SetSubmenuOpen(bool open) = 0;
    virtual void BuildForTarget() = 0;
    virtual void BuildSellMenu() = 0;
    virtual void ClearItems() = 0;
    virtual void SetTitle(const std::string& title) = 0;
    // key: the object the item belongs to; sortKey orders SortItems.
    virtual void AddItem(const std::string& text, int64_t key, const std::string& command,
                         const std::string& sortKey) = 0;
    virtual void SortItems() = 0;
    virtual void Layout() = 0;
    virtual void Redraw() = 0;
    virtual bool IsShown() const = 0;
    virtual void Show() = 0;
};

}  // namespace pellor
