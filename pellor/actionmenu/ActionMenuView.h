#pragma once

namespace pellor {

// The window that shows the action menu.
class ActionMenuView {
public:
    virtual ~ActionMenuView() = default;
    // Places and sizes the window beside its owner.
    virtual void Layout() = 0;
    virtual void Redraw() = 0;
    virtual bool IsShown() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
};

}  // namespace pellor
