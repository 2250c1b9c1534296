/*
 * Supplies the ground on which the dispatcher tests stand: the fixture owns the state that the
 * dispatcher works on and is itself the host the dispatcher calls back. A test feeds record text
 * in through Feed, then checks either the shared state (lists, target, variables, player) or the
 * recorded host calls. State and dispatcher are bound together, so a test may also change a member
 * such as sideTab between two records and the next record sees it.
 */
#pragma once
// A dispatcher over its own state and a host that records what it is asked.
#include "pellor/core/dispatch/DispatchHost.h"
#include "pellor/core/dispatch/tests/FakeActionMenu.h"
#include "pellor/core/model/ObjectContainer.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "pellor/core/dispatch/RecordDispatcher.h"
#include "pellor/core/model/ServerRecord.h"
#include "pellor/core/model/RegexPatternMatcher.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

namespace pellor {

class DispatchFixture : public ::testing::Test, public DispatchHost {
protected:
    RegexPatternMatcher matcher;
    ObjectListBox side{matcher};
    ObjectListBox exits{matcher};
    int32_t sideTab = 0;
    int32_t inFight = 0;
    ServerRecord sceneRecord;
    ObjectContainer scene;
    PlayerCharacter player;
    int64_t targetId = 0;
    std::unordered_map<std::string, std::string> variables;
    std::unordered_map<std::string, SkillRecord> masterSkills;
    std::vector<UserRecord> users;
    bool lookupPending = false;
    std::string lookupName;
    std::atomic<bool> buying{false};
    std::vector<GoodsRecord> shopGoods;
    int32_t shopPage = 0;
    bool nameIdTaken = false;
    int64_t pingStamp = 0;
    int64_t frequency = 1000000000;
    // Declared after the members handed to it, because members are built in declaration order. The
    // recording members below are built later still, so the host must not be called while the
    // dispatcher is being constructed.
    RecordDispatcher dispatcher{{side, exits, sideTab, inFight, sceneRecord, scene, player, targetId, variables,
                                 masterSkills, users, lookupPending, lookupName, buying, shopGoods, shopPage,
                                 nameIdTaken, pingStamp, frequency},
                                *this};

    // What the host was asked.
    struct Printed {
        std::string text;
        bool inert;
    };
    std::vector<Printed> printed;
    std::vector<std::string> sent;
    std::vector<int64_t> locates;
    std::vector<int64_t> selected;
    std::string caption = "目标";
    FakeMenu menu;
    bool hasMenu = true;
    bool popUp = true;
    int64_t now = 0;
    bool onlineVisible = false;
    std::vector<int> onlineKinds;
    int skillRequests = 0;
    std::vector<std::pair<std::string, std::string>> named;
    std::vector<std::string> failed;
    int connectedIcons = 0;

    void Print(const std::string& text, bool inert) override
    {
        // Gives tests a way to make a record fail halfway. The throw comes before the push, so the
        // failing text leaves no entry in printed.
        if (text.find("boom") != std::string::npos)
            throw std::runtime_error("print failed");
        printed.push_back({text, inert});
    }
    void SendLine(const std::string& text) override { sent.push_back(text); }
    void SendLocate(int64_t id) override { locates.push_back(id); }
    void SelectTargetById(int64_t id) override
    {
        // Besides recording the id, this resets the caption and the target variable, so a name set
        // before the selection is lost and has to be set after it.
        selected.push_back(id);
        targetId = id;
        caption = "目标";
        variables["_目标"] = "";
    }
    void ShowTargetCaption(const std::string& text) override { caption = text; }
    ActionMenuHooks* Menu() override { return hasMenu ? &menu : nullptr; }
    void ShowConnectedIcon() override { ++connectedIcons; }
    bool OnlineDialogTakes(const ServerRecord& record) override
    {
        // Kinds are recorded only while the dialog is visible, and the same flag is the answer
        // given to the dispatcher.
        if (onlineVisible)
            onlineKinds.push_back(record.Kind);
        return onlineVisible;
    }
    int64_t CounterNow() override { return now; }
    void RequestSkillDetails() override { ++skillRequests; }
    bool MayPopUpMenu() override { return popUp; }
    void NameUnnamedScript(const std::string& name, const std::string& id) override { named.emplace_back(name, id); }
    void LogFailedRecord(const std::string& text) override { failed.push_back(text); }

    // The result is 1 for unknown and failing records too. A mismatch is reported without ending
    // the test.
    void Feed(const std::string& text) { EXPECT_EQ(dispatcher.HandleRecord(text.c_str()), 1); }
    std::vector<std::string> PrintedTexts() const
    {
        std::vector<std::string> out;
        for (const Printed& p : printed)
            out.push_back(p.text);
        return out;
    }
    static RowPair Key(int64_t id) { return ObjectListBox::SplitId(id); }
    // The own character known, standing in scene 100.
    void LogIn(int64_t id = 500)
    {
        // The greeting itself prints a line and asks for a locate; both lists are cleared below so
        // that a test sees only its own effects. The connected icon count is not reset and stands
        // at 1 afterwards.
        Feed("&C=18&M=测试服&R=61&V=1.0&U=" + std::to_string(id));
        player.Name = "张三";
        player.IdText = "zhang";
        locates.clear();
        printed.clear();
    }
};

}  // namespace pellor
