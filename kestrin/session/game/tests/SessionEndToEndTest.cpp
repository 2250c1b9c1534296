/*
 * Plays whole visits over a real connection between a session and a scripted test server. The long
 * visit compares the complete hook log, the printed texts, the resulting world and the requests;
 * the short one checks that a scrambled line can be read at both ends. In both, the script is
 * loaded and the server started before the session connects, because the port is taken from the
 * running server. RunUntil then waits for a marker call, which shows that the records before it
 * have been handled.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/game/tests/NetSession.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"
#include "testserver/TestServer.h"

using namespace testserver;

namespace kestrin {

using Calls = std::vector<std::string>;

TEST(SessionEndToEnd, PlaysAWholeVisit)
{
    TestServer server;
    std::string error;
    ASSERT_TRUE(server.LoadScenarioFile(NetSession::DataFile("session_world.scn"), &error)) << error;
    ASSERT_TRUE(server.Start(&error)) << error;

    NetSession s;
    // An id can be selected before its object exists. The choice matters for the menu commands
    // checked below: with 5 selected they read talk 5, and without it the room's id would take
    // that place.
    s.SelectObject(5);  // the waiter, once it is there, is the one the talk menu is for
    s.SetConnectTarget("127.0.0.1", server.Port(), nullptr, 0, nullptr, nullptr);
    s.SetCredentials("hero", "secret", "card", "cardpw");
    s.Connect();
    // Waits for the last call in the expected list, so the log is complete when it is compared. If
    // the wait fails, the calls made so far are printed.
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("RouteText(完)"); })) << ::testing::PrintToString(s.calls);

    // Comparing the full list catches extra and repeated calls as well as missing ones, and it
    // pins the order. A container, for example, enters the room before its content is added: #7
    // comes first, then #8 into #7.
    const Calls expected = {
        "Connected()",
        // login before any room record: the default room
        "LoginAccepted(#100,1)", "EnterScene(标准房间,,,0)", "EnteredRoom(#100,1,0)",
        "EnterScene(客栈,inn,,0)", "EnteredRoom(#100,1,0)",
        // the waiter's status rides on its kind 11; items have none
        "Status(#5,0,0)", "EnteredRoom(#5,1,0)", "EnteredRoom(#7,0,0)", "AddedToContainer(#8,#7)",
        "Status(#5,2,0)", "ExitsChanged(east)", "ExitsChanged(west)",
        "FightAction(#5,#100,12,0,店小二砍了你一刀,blade)",
        "SkillDataChanged(#100)", "SkillChanged(基本刀法)", "SkillChanged(太极神功)",
        "ItemAddedToPlayer(#9,#100)", "EquipmentChanged(#100,#9,1)", "CharacterChanged(#100)",
        // the second login enters the room again, newest first
        "LoginAccepted(#100,1)", "EnterScene(客栈,inn,,0)", "EnteredRoom(#100,1,0)", "EnteredRoom(#7,0,0)",
        "EnteredRoom(#5,1,0)", "CharacterChanged(#100)",
        "GoodsListChanged()", "ShowMenu(1)", "Tell(lisi,李四,你好)", "UserListChanged()", "UserRecord(#300)",
        "UserRecord(#301)", "FriendChanged(#300,1)", "TableChanged()", "MagicEffect(#100,#5,3,2)",
        // the malformed records left nothing but the kind-30 text
        "RouteText(完)",
    };
    EXPECT_EQ(s.calls, expected);
    // The system texts come in two pairs. The second pair shows how they read without a run time
    // or version and with a balance of 0.0. Colour codes such as $HIY and $COM are passed on
    // unchanged.
    EXPECT_EQ(s.printed, (std::vector<std::string>{
                             "$HIY【系统】标准线路已就绪$COM", "【系统】正在连接服务器 $COM……",
                             "【系统】测试服已经运行了1小时1分钟1秒。当前版本1.0。", "【系统】您的计费卡余额12.5。",
                             "【系统】测试服已经运行了。当前版本。", "【系统】您的计费卡余额0.0。",
                             "$HIG【私聊】李四(lisi)告诉你：你好$COM", "前半"}));

    // The world the session holds.
    const Room& room = s.CurrentRoom();
    EXPECT_EQ(room.GetString("name"), "客栈");
    EXPECT_EQ(room.GetInt("object"), 1);
    std::vector<std::string> contents;
    for (const WorldObject* o : room.Contents())
        contents.push_back(RecordingSession::Id(o));
    // The order is that of the entries after the second login. Objects 8 and 9 are absent because
    // the box and the player own them.
    EXPECT_EQ(contents, (std::vector<std::string>{"#100", "#7", "#5"}));
    EXPECT_EQ(room.GetInt("encumb"), 3);  // the box with its coins
    ASSERT_EQ(room.Exits().size(), 2u);
    EXPECT_EQ(room.FindExit("east"), "东街");
    // The direction itself serves as the name, as it does for an exit record that brings no name.
    EXPECT_EQ(room.FindExit("west"), "west");

    Character* player = s.Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(s.attributeSet, 1);
    EXPECT_EQ(player->GetString("name"), "英雄");
    // The player was described through both attribute tables. A record writes the keys of its own
    // table and leaves the others, so dex and spi stand side by side.
    EXPECT_EQ(player->GetInt("dex"), 11);  // basic table
    EXPECT_EQ(player->GetInt("m4"), 5);
    EXPECT_EQ(player->GetInt("spi"), 12);  // extended table
    EXPECT_EQ(player->GetInt("kee"), 7);
    EXPECT_EQ(player->GetInt("hp"), 0);    // the extended record had no "e"
    EXPECT_EQ(player->GetPrepared("taiji"), "taiji");
    EXPECT_EQ(player->GetSkillLevel("blade"), 20);

    WorldObject* waiter = s.FindObject(5);
    ASSERT_NE(waiter, nullptr);
    EXPECT_EQ(waiter->GetString("disable"), "睡梦中");
    EXPECT_EQ(waiter->GetInt("map/by"), 20);
    EXPECT_EQ(s.FindObject(8)->Owner(), s.FindObject(7));
    EXPECT_EQ(s.FindObject(9)->Owner(), player);
    EXPECT_EQ(s.FindObject(9)->GetInt("equipped"), 1);

    // The value tells a described skill from one that was merely asked for: blade had its
    // SkillChanged call, while dodge was requested but never described.
    EXPECT_EQ(s.Skills().at("blade")->GetInt("download"), 1);
    EXPECT_EQ(s.Skills().at("dodge")->GetInt("download"), 0);
    const SkillSpell* spell = s.Skills().at("taiji")->FindSpell("1");
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->name, "太极劲");
    EXPECT_EQ(spell->value6, 2);

    ASSERT_EQ(s.GoodsList().size(), 2u);
    EXPECT_EQ(s.GoodsList()[1]->name, "酒");
    EXPECT_EQ(s.TradeCode(), 2);
    const CommandMenu::Level* menu = s.Menu().CurrentEntries();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->entries.size(), 2u);
    EXPECT_EQ(menu->entries[0].command, "talk 5 rumor");
    EXPECT_EQ(menu->entries[1].label, "2，买东西");
    EXPECT_EQ(s.WhoPage().count, 2);
    EXPECT_EQ(s.FindObject(300)->GetString("id"), "zhangsan");
    EXPECT_EQ(s.FindObject(300)->GetInt("is_friend"), 1);
    // The player's own id is part of the friend list.
    EXPECT_EQ(s.FriendIds(), (std::vector<int32_t>{100, 300}));
    EXPECT_EQ(s.TableTree().GetString("table"), "rank");
    EXPECT_EQ(s.TableTree().GetString("  1/n"), "王五");

    // Requests, then the server closes.
    s.Startup();
    s.SendVerbToSelection("look");
    s.SendChannelInput("hello");
    s.RequestWho(1);
    // The server's log is read after the hang-up, so that no request is still on its way when the
    // comparison is made.
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("Disconnected()"); }));

    // The login line contains the local address, which depends on the machine, so the expected
    // text is built at run time.
    const std::string login = "login " + GameConnection::LocalAddress() + " TG2.08 hero secret card cardpw";
    std::vector<std::string> log;
    for (const auto& line : server.Received())
        log.push_back(line.text);
    // The server logs commands one by one: the three skill requests, sent as a single line joined
    // by TABs, count as three entries here. The check on Sent below keeps them together.
    EXPECT_EQ(log, (std::vector<std::string>{
                       login, "0 downloadskill 0 blade", "0 downloadskill 0 taiji", "0 downloadskill 0 dodge",
                       "0 downloaduser 300", "0 downloaduser 301", "100 look 5", "100 new 5 hello",
                       "100 who 0 1 0"}));
    EXPECT_TRUE(server.Failures().empty()) << ::testing::PrintToString(server.Failures());

    // Line by line as it went out: the login without a TAB, each batch on one line.
    EXPECT_EQ(s.Sent(), (std::vector<std::string>{
                            login, "0 downloadskill 0 blade\t0 downloadskill 0 taiji\t0 downloadskill 0 dodge",
                            "0 downloaduser 300\t0 downloaduser 301", "100 look 5", "100 new 5 hello",
                            "100 who 0 1 0"}));
    const std::string& wire = s.Wire();
    // The raw stream is cut at the first line break, because the batches behind the login do
    // contain TABs.
    EXPECT_EQ(wire.substr(0, wire.find('\n')).find('\t'), std::string::npos) << "the login line has no TAB";
}

TEST(SessionEndToEnd, GraphicLineScramblesBothWays)
{
    TestServer::Options options;
    options.graphic = true;
    TestServer server(options);
    std::string error;
    // The script waits for a login line, accepts player 100 and sends a marker text, then waits
    // for the look command and closes. Both expect patterns have to match plain text, so they fail
    // if the server cannot unscramble what it receives.
    ASSERT_TRUE(server.LoadScenario("expect ^login\nsend &C=18&M=S&U=100\nsend &C=19&M=graphic\n"
                                    "expect ^100 look$\nclose\n",
                                    &error))
        << error;
    ASSERT_TRUE(server.Start(&error)) << error;

    NetSession s;
    s.SetServerName("一区图文服");
    s.SetConnectTarget("127.0.0.1", server.Port(), nullptr, 0, nullptr, nullptr);
    s.SetCredentials("hero", "secret", "", "");
    s.Connect();
    // No mode is passed in by hand. It is already set when Connect returns, before any record has
    // been handled, so the server name has to be given first.
    EXPECT_EQ(s.ScrambleMode(), 1);
    // A readable marker proves the incoming direction; the look command found in the server's log
    // further down proves the outgoing one.
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("RouteText(graphic)"); })) << ::testing::PrintToString(s.calls);
    s.SendVerbToSelection("look");
    ASSERT_TRUE(s.RunUntil([&] { return s.Called("Disconnected()"); }));
    EXPECT_GE(server.FindLine("^100 look$"), 1);
    EXPECT_TRUE(server.Failures().empty()) << ::testing::PrintToString(server.Failures());
}

}  // namespace kestrin
