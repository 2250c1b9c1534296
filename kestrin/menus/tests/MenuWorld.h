/*
 * Gives the menu tests a ready session and a host that plays the user. A test places objects with
 * Person and Thing, picks one with Select and queues answers in the host. The code under test then
 * reads the session and calls the host, which notes each call and takes prompt answers from the
 * front of its queues. Rows, Title and Joined turn the results into text that is easy to compare.
 */
#pragma once
// A small world for the menu tables: a room, the player in it, and helpers
// to place persons and items; a host that records what the menus ask for.
#include "kestrin/menus/MenuHost.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"

#include <deque>
#include <sstream>
#include <string>
#include <vector>

namespace kestrin {

// Makes SetPlayer public and gives direct access to the selected id, so that tests can set up a
// state without going through the session's own steps.
class MenuSession : public GameSession {
public:
    using GameConnection::SetPlayer;
    // Writes the id and nothing else. A test that needs what SelectObject does beyond that has to
    // call SelectObject.
    void SetSelectedRaw(int32_t id) { selectedId_ = id; }
};

class RecordingHost : public MenuHost {
public:
    void ShowMenu(int32_t placement) override { shown.push_back(placement); }
    void SendLine(const std::string& line) override { sent.push_back(line); }
    PromptResult RunAmountPrompt(int32_t* amount) override
    {
        // Prompts are counted before the queue is looked at, so a cancelled one counts too.
        ++amountPrompts;
        if (amounts.empty())
            return kCancelled;
        const int32_t a = amounts.front();
        amounts.pop_front();
        // This has to come before the test for negative values, or "all" would be taken for a
        // cancel. *amount is written only for an entered number; in the other results the caller's
        // value stays.
        if (a == -2)
            return kAll;
        if (a < 0)
            return kCancelled;
        *amount = a;
        return kEntered;
    }
    bool RunTextPrompt(std::string* text) override
    {
        // An empty queue means cancelled, while a queued empty string is an answer like any other.
        if (texts.empty())
            return false;
        *text = texts.front();
        texts.pop_front();
        return true;
    }
    void PrintText(const char* text) override { printed.push_back(text); }
    void SetChannelCaption(const std::string& caption) override { captions.push_back(caption); }
    void RefreshFriendPage() override { ++friendRefreshes; }
    void RefreshUserListIfShown() override { ++userRefreshes; }
    void SetSelectedIdQuietly(int32_t id) override { quietSelection = id; }
    void SetShopRequest(int32_t id) override { shopRequest = id; }
    void Trace(const std::string& text) override { traces.push_back(text); }

    std::vector<int32_t> shown;
    std::vector<std::string> sent, printed, captions, traces;
    std::deque<int32_t> amounts;  // -1 cancels, -2 presses "all"
    std::deque<std::string> texts;
    int amountPrompts = 0, friendRefreshes = 0, userRefreshes = 0;
    // -1 stands for not called yet, so that a call with 0 can be told from no call.
    int32_t quietSelection = -1, shopRequest = -1;
};

class MenuWorld {
public:
    static constexpr int32_t kPlayerId = 812;

    MenuWorld()
    {
        session.Startup();  // the default channel verbs: new, chat, tell
        // 1001 is the number that stands in for the target when nothing is selected, as in "look
        // 1001".
        session.CurrentRoom().SetInt("object", 1001);
        // The cast counts on the false argument giving a Character, as for the persons placed
        // below.
        player = static_cast<Character*>(session.GetOrCreateObject(kPlayerId, false, &session.CurrentRoom()));
        player->SetString("name", "少侠");
        session.SetPlayer(player);
    }

    // Differs from Thing in the flag given to GetOrCreateObject: false here, true there. A null
    // place means the current room, so an object that is to be nowhere must be moved out
    // afterwards.
    WorldObject* Person(int32_t id, const char* name, WorldObject* where = nullptr)
    {
        WorldObject* o = session.GetOrCreateObject(id, false, where ? where : &session.CurrentRoom());
        o->SetString("name", name);
        return o;
    }
    WorldObject* Thing(int32_t id, const char* name, WorldObject* where = nullptr)
    {
        WorldObject* o = session.GetOrCreateObject(id, true, where ? where : &session.CurrentRoom());
        o->SetString("name", name);
        return o;
    }
    void Select(int32_t id) { session.SetSelectedRaw(id); }

    // "label|command|data" per entry of the current level.
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        // Menu() is called on a non-const session, while this method is const for the tests' sake.
        // The menu is only read.
        MenuSession& s = const_cast<MenuSession&>(session);
        if (const CommandMenu::Level* level = s.Menu().CurrentEntries())
            for (const auto& e : level->entries)
                rows.push_back(e.label + "|" + e.command + "|" + std::to_string(e.data));
        return rows;
    }
    std::string Title() const
    {
        MenuSession& s = const_cast<MenuSession&>(session);
        const CommandMenu::Level* level = s.Menu().CurrentEntries();
        // With no current level the title is empty, and Rows gives an empty list in the same way.
        return level ? level->title : std::string();
    }

    MenuSession session;
    Character* player = nullptr;
    RecordingHost host;
};

// Ends each row with a line break, so {"ab"} and {"a", "b"} stay different and a failed comparison
// prints one row per line. An empty list gives an empty string.
inline std::string Joined(const std::vector<std::string>& rows)
{
    std::ostringstream out;
    for (const auto& r : rows)
        out << r << "\n";
    return out.str();
}

}  // namespace kestrin
