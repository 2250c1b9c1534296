/*
 * Stands in for the action menu in the dispatcher tests. Building and layout calls are only
 * counted, while items, title and flags are really kept, so a test can set the menu's state
 * beforehand and read the result afterwards.
 */
#pragma once
// An action menu that keeps its items and counts what it was asked to do.
#include "pellor/core/dispatch/ActionMenuHooks.h"

#include <algorithm>
#include <string>
#include <vector>

namespace pellor {

struct MenuItem {
    std::string text;
    int64_t key = 0;
    std::string command;
    std::string sortKey;
};

class FakeMenu : public ActionMenuHooks {
public:
    std::vector<MenuItem> items;
    std::string title;
    bool submenu = false;
    bool sell = false;
    bool shown = false;
    int targetBuilds = 0;
    int sellBuilds = 0;
    int layouts = 0;

    bool SellMenuOpen() const override { return sell; }
    bool SubmenuOpen() const override { return submenu; }
    void SetSubmenuOpen(bool open) override { submenu = open; }
    // Counts without adding items, so a test's items survive a rebuild of the target menu.
    void BuildForTarget() override { ++targetBuilds; }
    void BuildSellMenu() override { ++sellBuilds; }
    void ClearItems() override { items.clear(); }
    void SetTitle(const std::string& t) override { title = t; }
    void AddItem(const std::string& text, int64_t key, const std::string& command,
                 const std::string& sortKey) override
    {
        items.push_back({text, key, command, sortKey});
    }
    void SortItems() override
    {
        // Keys are compared as text: an empty key comes first, then -1, and 12 would come before
        // 5. Being stable, the sort keeps items with equal keys in the order they were added.
        std::stable_sort(items.begin(), items.end(),
                         [](const MenuItem& a, const MenuItem& b) { return a.sortKey < b.sortKey; });
    }
    void Layout() override { ++layouts; }
    void Redraw() override {}
    bool IsShown() const override { return shown; }
    void Show() override { shown = true; }
    std::vector<std::string> Texts() const { return Field(&MenuItem::text); }
    std::vector<std::string> Commands() const { return Field(&MenuItem::command); }
    // Takes a pointer to a string member, so one loop can collect whichever column of the items a
    // test compares.
    std::vector<std::string> Field(std::string MenuItem::*field) const
    {
        std::vector<std::string> out;
        for (const MenuItem& item : items)
            out.push_back(item.*field);
        return out;
    }
};

}  // namespace pellor
