#pragma once
// A console's world state, a host that records what the menu hands on, a
// prompt that answers from a queue and a window that counts its repaints.
#include "pellor/actionmenu/ActionMenu.h"
#include "pellor/actionmenu/ActionMenuHost.h"
#include "pellor/actionmenu/ActionMenuView.h"
#include "pellor/actionmenu/ValuePrompt.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/model/ServerRecord.h"

#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace pellor {

// Each kind of call goes to its own list, so a test sees the order within a list but not between
// two lists. Commands are noted, not carried out.
struct RecordingHost : ActionMenuHost {
    std::vector<std::string> sent;      // SendCommand
    std::vector<std::string> executed;  // ExecuteCommand
    std::vector<std::string> forwarded; // "line:" or "cmd:" + text
    std::vector<std::string> printed;
    std::vector<std::pair<std::string, std::string>> channels;

    void ForwardToFollowers(const std::string& text, bool asServerLine) override
    {
        forwarded.push_back((asServerLine ? "line:" : "cmd:") + text);
    }
    void SendCommand(const std::string& text) override { sent.push_back(text); }
    int ExecuteCommand(const std::string& text) override
    {
        executed.push_back(text);
        return 1;
    }
    void SetChannel(const std::string& label, const std::string& verb) override { channels.emplace_back(label, verb); }
    void Print(const std::string& text) override { printed.push_back(text); }
    // Runs the call at once on the test's own thread, so its effects are in place when the menu
    // goes on.
    bool CallOnUiThread(const std::function<void()>& call) override
    {
        call();
        return true;
    }
};

struct QueuedPrompt : ValuePrompt {
    std::deque<Answer> answers;
    std::vector<std::pair<std::string, std::string>> asked; // mode, caption

    // The question is noted before the queue is looked at, so an unanswered one shows up in asked
    // too. An empty queue gives the default Answer, the same value that Cancel queues, so a
    // forgotten answer acts as a cancelled prompt.
    Answer Ask(const std::string& mode, const std::string& caption) override
    {
        asked.emplace_back(mode, caption);
        if (answers.empty())
            return {};
        Answer a = answers.front();
        answers.pop_front();
        return a;
    }
    // The second field tells a typed answer (1) from an "all" answer (2); either can carry text.
    void Type(const std::string& text) { answers.push_back({true, 1, text}); }
    void All(const std::string& text = "") { answers.push_back({true, 2, text}); }
    void Cancel() { answers.push_back({}); }
};

struct CountingView : ActionMenuView {
    int layouts = 0;
    int redraws = 0;
    bool shown = false;
    void Layout() override { ++layouts; }
    void Redraw() override { ++redraws; }
    bool IsShown() const override { return shown; }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
};

struct MenuWorld {
    int64_t targetId = 0;
    int32_t inFight = 0;
    ServerRecord sceneRecord;
    ObjectContainer scene;
    PlayerCharacter player;
    RecordingHost host;
    QueuedPrompt prompt;
    CountingView* view = nullptr;
    // Declared last because members are built in order and destroyed in reverse: the state, host
    // and prompt it is given exist before the menu and outlive it.
    ActionMenu menu{ActionMenu::World{targetId, inFight, sceneRecord, scene, player}, host, prompt};

    MenuWorld()
    {
        auto v = std::make_unique<CountingView>();
        // Taken before the move, since ownership leaves with v; the pointer is good only as long
        // as the menu keeps this view.
        view = v.get();
        menu.SetView(std::move(v));
        player.Id = 7;
        player.Name = "英雄";
        player.IdText = "hero";
    }

    // The reference points into a vector, so use it before the next AddScene, which may move the
    // objects. The same holds for AddCarried and AddSkill.
    GameObject& AddScene(int64_t id, const std::string& name)
    {
        GameObject o;
        o.Id = id;
        o.Name = name;
        o.HolderId = scene.Id;
        scene.Objects.push_back(o);
        return scene.Objects.back();
    }
    GameObject& AddCarried(int64_t id, const std::string& name, int64_t amount = 1)
    {
        GameObject o;
        o.Id = id;
        o.Name = name;
        o.Amount = amount;
        player.Objects.push_back(o);
        return player.Objects.back();
    }
    SkillRecord& AddSkill(const std::string& id, const std::string& name)
    {
        SkillRecord s;
        s.SkillId = id;
        s.SkillName = name;
        player.Skills.push_back(s);
        return player.Skills.back();
    }
    void AddSpell(const std::string& skill, const std::string& cast, const std::string& name, int targetKind,
                  int use)
    {
        SpellRecord p;
        p.SkillId = skill;
        p.CastName = cast;
        p.SpellName = name;
        p.TargetKind = targetKind;
        p.UseCondition = use;
        player.Spells.push_back(p);
    }

    struct Item {
        std::string text;
        std::string command;
        int64_t id;
        bool operator==(const Item&) const = default;
    };
    std::vector<Item> Items() const
    {
        std::vector<Item> out;
        for (std::size_t i = 0; i < menu.ItemTexts.size(); ++i)
            out.push_back({menu.ItemTexts[i], menu.ItemCommands[i], menu.ItemIds[i]});
        return out;
    }
    // Runs the item with that text; -1 when there is none.
    int32_t Choose(const std::string& text)
    {
        // With equal texts the first item wins.
        for (std::size_t i = 0; i < menu.ItemTexts.size(); ++i)
            if (menu.ItemTexts[i] == text)
                return menu.RunItem(static_cast<int32_t>(i));
        return -1;
    }
};

// GoogleTest uses this to print readable items when a comparison fails.
inline std::ostream& operator<<(std::ostream& os, const MenuWorld::Item& i)
{
    return os << "{" << i.text << " | " << i.command << " | " << i.id << "}";
}

}  // namespace pellor
