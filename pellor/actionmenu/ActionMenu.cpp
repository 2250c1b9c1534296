// The item model of the action menu, its order, hit test and geometry.
#include "pellor/actionmenu/ActionMenu.h"

#include "pellor/actionmenu/ActionMenuHost.h"
#include "pellor/actionmenu/ActionMenuView.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace pellor {

// World holds references, so copying it copies no state: the menu reads the console's current
// values, and these must outlive it.
ActionMenu::ActionMenu(World world, ActionMenuHost& host, ValuePrompt& prompt)
    : w_(world), host_(host), prompt_(prompt)
{
}

// Defined here because the header only declares ActionMenuView, and the unique_ptr needs the full
// type to delete it.
ActionMenu::~ActionMenu() = default;

// Destroys the view held before. While there is none, the window calls do nothing and IsShown
// gives false.
void ActionMenu::SetView(std::unique_ptr<ActionMenuView> view)
{
    view_ = std::move(view);
}

// Callers pass lambdas that capture their locals by reference, so the host must have finished the
// call when this returns. Calls also nest, as when a builder running here uses AddItem, so one
// made on the UI thread has to run at once.
void ActionMenu::OnUi(const std::function<void()>& call) const
{
    host_.CallOnUiThread(call);
}

void ActionMenu::AddItem(const std::string& text, int64_t id, const std::string& command,
                         const std::string& sortKey)
{
    OnUi([&] {
        // Keys are kept only when the menu's first item brought one.
        if ((!sortKey.empty() && ItemTexts.empty()) || !SortKeys.empty())
            SortKeys.push_back(sortKey);
        // Must come after the key test above, which knows the first item by ItemTexts still being
        // empty. With keys "3" and "" both are kept; with "" and "3" neither is.
        ItemTexts.push_back(text);
        ItemCommands.push_back(command);
        ItemIds.push_back(id);
    });
}

void ActionMenu::SetTitle(const std::string& text)
{
    OnUi([&] { MenuTitle = text; });
}

// Clearing the keys lets the next first item decide anew whether the menu is sortable. The title
// and the preset text stay.
void ActionMenu::ClearItems()
{
    OnUi([&] {
        ItemTexts.clear();
        ItemCommands.clear();
        ItemIds.clear();
        SortKeys.clear();
    });
}

namespace {

bool IsNumericKey(const std::string& key)
{
    if (key.empty() || key[0] < '0' || key[0] > '9')
        return false;
    // atol gives 0 for a run of zeros, so "0" passes and "00" does not. Only the start is checked:
    // "12a" counts as 12.
    return key.size() == 1 || std::atol(key.c_str()) != 0;
}

} // namespace

void ActionMenu::SortItems()
{
    OnUi([&] {
        const std::size_t n = SortKeys.size();
        // Without one key for each item there is nothing to order by, and the items stay as added.
        if (n == 0 || n != ItemTexts.size())
            return;
        // A single key that is not numeric makes all keys compare as text, which puts "10" before
        // "9".
        const bool numeric = std::all_of(SortKeys.begin(), SortKeys.end(), IsNumericKey);
        auto less = [&](const std::string& a, const std::string& b) {
            if (numeric)
                return std::atol(a.c_str()) < std::atol(b.c_str());
            return std::strcmp(a.c_str(), b.c_str()) < 0;
        };
        // Selection sort, so that each exchange can be made in all four parallel lists at once.
        // Equal keys may change their order: 2, 2, 1 moves the first 2 behind the second.
        for (std::size_t i = 0; i < n; ++i) {
            std::size_t best = i;
            for (std::size_t j = i + 1; j < n; ++j)
                if (less(SortKeys[j], SortKeys[best]))
                    best = j;
            if (best != i) {
                std::swap(ItemTexts[i], ItemTexts[best]);
                std::swap(ItemCommands[i], ItemCommands[best]);
                std::swap(SortKeys[i], SortKeys[best]);
                std::swap(ItemIds[i], ItemIds[best]);
            }
        }
    });
}

int32_t ActionMenu::GetItemCount() const
{
    int32_t count = 0;
    OnUi([&] { count = static_cast<int32_t>(ItemTexts.size()); });
    return count;
}

// The copy is made on the UI thread, so the caller's list cannot change while the menu is rebuilt.
std::vector<std::string> ActionMenu::GetItemTexts() const
{
    std::vector<std::string> texts;
    OnUi([&] { texts = ItemTexts; });
    return texts;
}

std::string ActionMenu::GetTitle() const
{
    std::string title;
    OnUi([&] { title = MenuTitle; });
    return title;
}

// An index out of range gives an empty string.
std::string ActionMenu::GetItemCommand(int32_t i) const
{
    std::string command;
    OnUi([&] {
        if (i >= 0 && i < static_cast<int32_t>(ItemCommands.size()))
            command = ItemCommands[i];
    });
    return command;
}

// The result tells whether a row was hit, not what RunItem returned.
bool ActionMenu::ClickAt(int32_t x, int32_t y)
{
    bool ran = false;
    OnUi([&] {
        const int32_t row = HitTest(x, y);
        if (row < 0)
            return;
        RunItem(row);
        ran = true;
    });
    return ran;
}

// Counts from 1, as a person would: 1 runs the item at index 0.
bool ActionMenu::ChooseItem(int32_t n)
{
    bool ran = false;
    OnUi([&] {
        if (n < 1 || n > static_cast<int32_t>(ItemTexts.size()))
            return;
        RunItem(n - 1);
        ran = true;
    });
    return ran;
}

// The flag tells an empty preset from no preset at all.
void ActionMenu::PresetInput(const std::string& text)
{
    OnUi([&] {
        PresetText = text;
        PresetPending = true;
    });
}

int32_t ActionMenu::HitTest(int32_t x, int32_t y) const
{
    // Points above the list are refused before the division, which truncates toward zero and would
    // put them in row 0. At zoom 0, y 56 gives (56 - 40) / 16, row 1.
    if (y < TopOffset || LineHeight <= 0)
        return -1;
    const int32_t row = (y - TopOffset) / LineHeight;
    if (row >= static_cast<int32_t>(ItemTexts.size()))
        return -1;
    // The margins grow with the zoom: at zoom 0 only x from 15 to 210 counts, in a window 240
    // wide.
    if (x < ZoomStep + 15 || x > 14 * (ZoomStep + 15))
        return -1;
    return row;
}

int32_t ActionMenu::Width() const
{
    return (ZoomStep + 15) * 16;
}

int32_t ActionMenu::Height() const
{
    // The second value is a minimum height. At zoom 0 three items need 98 and get 160; seven need
    // 162 and get it.
    return std::max(static_cast<int32_t>(ItemTexts.size()) * LineHeight + TopOffset + 10, ZoomStep * 10 + 160);
}

ActionMenu::Rect ActionMenu::PlaceBeside(int32_t left, int32_t top, int32_t right) const
{
    // Each half truncated on its own, as the window has always been placed.
    return Rect{right / 2 + left / 2 - 100, top + 70, Width(), Height()};
}

void ActionMenu::Zoom(bool forward)
{
    OnUi([&] {
        // The lower limit also keeps the sizes positive: at -8 a line is 8 high and the font 2
        // wide.
        ZoomStep = std::clamp(ZoomStep + (forward ? 2 : -2), kMinZoom, kMaxZoom);
        TopOffset = ZoomStep + 40;
        LineHeight = ZoomStep + 16;
        FontWidth = ZoomStep / 2 + 6;
    });
}

void ActionMenu::Layout()
{
    OnUi([&] {
        if (view_)
            view_->Layout();
    });
}

void ActionMenu::Redraw()
{
    OnUi([&] {
        if (view_)
            view_->Redraw();
    });
}

bool ActionMenu::IsShown() const
{
    bool shown = false;
    OnUi([&] { shown = view_ && view_->IsShown(); });
    return shown;
}

void ActionMenu::Show()
{
    OnUi([&] {
        if (view_)
            view_->Show();
    });
}

void ActionMenu::Hide()
{
    OnUi([&] {
        if (view_)
            view_->Hide();
    });
}

// Layout goes first so that the drawing uses the new size.
void ActionMenu::Refresh()
{
    Layout();
    Redraw();
}

// The caller adds the submenu's items next. The flag stays set until BuildForTarget or
// SetSubmenuOpen changes it.
void ActionMenu::StartSubmenu()
{
    ClearItems();
    SubmenuOpen_ = true;
}

}  // namespace pellor
