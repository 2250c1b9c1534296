// The console against the stand-in server: records in, console text, side
// lists, variables and the lines the client sends out.
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "pellor/core/dispatch/tests/FakeActionMenu.h"
#include "pellor/console/tests/ListWidgetRows.h"
#include "pellor/console/ObjectListView.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "pellor/core/connection/ServerSocket.h"
#include "testserver/TestServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QListWidget>

namespace pellor {

using testserver::TestServer;

namespace {

using Rows = std::vector<std::string>;
const char* const kSep = "---------------------------------------";
// The square: two exits, a described waiter, a person not described yet, and the player.
const char* const kSquare =
        "send &C=10&N=广场&R=100\n"
        "send &C=24&R=0\n"
        "send &C=24&R=1&D=north\n"
        "send &C=24&R=2&D=south\n"
        "send &C=11&E=100&T=42\n"
        "send &C=17&O=42&N=店小二&I=xiao er\n"
        "send &C=11&E=100&T=43\n"
        "send &C=32&T=812\n";

// Runs a console window against a scripted server. Members are destroyed in reverse order, so the
// console in fx goes before the server it is connected to. fx is a pointer because its profile
// needs the port, which is taken after Start().
class DispatchEndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApp();
        ASSERT_TRUE(server.Start());
        fx = std::make_unique<ConsoleFixture>(ServerProfile(server.Port()));
        // Written before Play opens the window, as initialisation needs its files in place.
        // ColorAt puts red in the low byte, so HIR 255 0 0 is read back as 0x0000FF and HIG 0 255
        // 0 as 0x00FF00.
        TempFolder::Write(fx->folder.File("color.txt"), "COM 0 0 0\nGND 255 255 255\nHIG 0 255 0\nHIR 255 0 0\n");
    }
    // Plays the records after the login and waits for the last line.
    ConsoleDlg& Play(const std::string& records)
    {
        std::string error;
        // The closing 完 record is the end marker: it follows the test's own records, so the wait
        // below ends after they have been handled. EXPECT is used because the fatal ASSERT macros
        // need a function returning void.
        EXPECT_TRUE(server.LoadScenarioGbk("expect ^login\n" + records + "send &C=19&M=完\n", &error)) << error;
        ConsoleDlg& dlg = fx->Open();
        dlg.SideList.AttachControl(new ObjectListView(dlg.SideListView));
        dlg.ExitList.AttachControl(new ObjectListView(dlg.ExitListView));
        dlg.MenuHooks = &menu;
        EXPECT_NE(dlg.ConnectAndLogin(), 0);
        EXPECT_TRUE(SpinUntil([&] { return Contains(fx->OutputText(), "完\n"); }));
        return dlg;
    }
    // Waits for up to `expected` lines matching; how many came.
    int SentTimes(const std::string& pattern, int expected)
    {
        // from is the index just past the last match, so no line is counted twice. A missing line
        // ends the loop after three seconds with a lower count. The last search looks, without
        // waiting, for one match too many: with 3 expected and 4 already received the result is 4,
        // and the caller's comparison fails.
        std::size_t from = 0;
        int count = 0;
        while (count < expected && server.WaitForLine(pattern, std::chrono::milliseconds(3000), from)) {
            from = static_cast<std::size_t>(server.FindLine(pattern, from)) + 1;
            ++count;
        }
        return count + (server.FindLine(pattern, from) >= 0 ? 1 : 0);
    }
    bool Sent(const std::string& pattern) { return server.WaitForLine(pattern, std::chrono::milliseconds(3000)).has_value(); }

    TestServer server;
    std::unique_ptr<ConsoleFixture> fx;
    FakeMenu menu;
};

TEST_F(DispatchEndToEnd, RoomObjectsFightAndSheet)
{
    // Two scenes follow one another so that leftovers of the square would show in the arena, and
    // C=23 comes twice so that the variables must hold the later values.
    ConsoleDlg& dlg = Play(
        "send &C=18&M=测试服&R=61&V=1.0&U=812\n"
        "send &C=15&o=hero&p=英雄&b=30&E=21&a=18&q=男\n"
        + std::string(kSquare) +
        "send &C=23&T=812&jl=20&poi=1\n"
        "send &C=10&N=擂台&R=7&F=1\n"
        "send &C=11&E=7&T=44&tea=1&ap=3\n"
        "send &C=17&O=44&N=强盗\n"
        "send &C=22&A=44&V=812&D=10&S=1&M=$HIR强盗砍了你一刀。\n"
        "send &C=23&T=812&jl=0&poi=0\n");

    const std::string out = fx->OutputText();
    // One contiguous string: the sheet, exit, object and C=23 records that come between these
    // lines must print nothing.
    EXPECT_TRUE(Contains(out, "【系统】测试服已经运行了61秒。当前版本1.0。\n你进入了广场。\n你进入了擂台。\n强盗砍了你一刀。\n"));
    EXPECT_EQ(fx->ColorAt(fx->PositionOf("强盗砍了")), 0x0000FFu);
    EXPECT_THAT(fx->automation->matched, ::testing::Contains("你进入了广场。"));

    // The fight view: skeleton, the robber under team 1, the own line under the others.
    ASSERT_EQ(dlg.SideList.GetCount(), 15);
    EXPECT_EQ(dlg.SideList.RowData[14], ObjectListBox::SplitId(812));
    EXPECT_EQ(dlg.SideList.GetRowText(0), "战斗场景：擂台 (双击逃跑)");
    EXPECT_EQ(dlg.SideList.GetRowText(9).rfind("强盗", 0), 0u);
    EXPECT_EQ(Shown(*dlg.SideListView), dlg.SideList.RowTexts);
    // The arena sent no exits, so the two of the square must be gone.
    EXPECT_THAT(dlg.ExitList.RowTexts, ::testing::IsEmpty());

    EXPECT_EQ(dlg.Variables.at("_场景"), "擂台");
    EXPECT_EQ(dlg.Variables.at("_加力"), "0");
    // After poi=0 this variable must be absent, unlike _加力, which stays with the value 0.
    EXPECT_EQ(dlg.Variables.count("_中毒"), 0u);
    EXPECT_EQ(dlg.Variables.at("_等级"), "30");
    EXPECT_EQ(dlg.Variables.at("_性别"), "男");
    EXPECT_EQ(dlg.Player.Id, 812);
    EXPECT_TRUE(dlg.NameIdTaken);

    // The greeting and each scene sent the locate line once.
    EXPECT_EQ(SentTimes("^812 loc 0 12 12$", 3), 3);

    // Back on the sheet tab the whole view is built from the model.
    dlg.SideTab = 2;
    dlg.RefreshSideList();
    EXPECT_EQ(dlg.SideList.GetRowText(0), " 英雄(hero)");
    EXPECT_EQ(dlg.SideList.GetRowText(2), "年龄：18        等级：30");
    EXPECT_EQ(Shown(*dlg.SideListView), dlg.SideList.RowTexts);
}

TEST_F(DispatchEndToEnd, SceneListBeforeTheFight)
{
    ConsoleDlg& dlg = Play(
        "send &C=18&M=测试服&R=61&V=1.0&U=812\n"
        "send &C=15&o=hero&p=英雄\n"
        + std::string(kSquare));
    // Arrival order is turned round: person 43 came after waiter 42 but stands above him, with the
    // player last. No C=17 record came for 43, hence the placeholder name.
    EXPECT_EQ(dlg.SideList.RowTexts,
              (Rows{"场景：广场 (双击目标菜单)", kSep, "某人(mou ren)", "店小二(xiao er)", "英雄(hero)"}));
    EXPECT_EQ(Shown(*dlg.SideListView), dlg.SideList.RowTexts);
    // Latest first here too: north was sent before south. The C=24 record with R=0 and no D adds
    // no row.
    EXPECT_EQ(Shown(*dlg.ExitListView), (Rows{"明显的出口是：", kSep, "south", "north"}));
}

TEST_F(DispatchEndToEnd, SkillsTellsUsersAndATalk)
{
    // T=812 marks the player's own skills; the T=42 list goes to the menu. The C=16 details of
    // sword arrive between the two lists, which leaves blade and parry without any.
    ConsoleDlg& dlg = Play(
        "send &C=18&M=测试服&R=61&V=1.0&U=812\n"
        "send &C=13&T=812&S=sword&L=50&B=1\n"
        "send &C=13&T=812&S=blade&L=40&E=1\n"
        "send &C=16&S=sword&N=剑法&s=1\n"
        "send &C=13&T=42&S=parry&L=40&B=1\n"
        "send &C=13&T=42&S=sword&L=60&E=1\n"
        "send &C=31&n=李四&i=lisi&M={点这里|/kill hero}\n"
        "send &C=34&U=77&N=李四&I=lisi\n"
        "send &C=25&U=77&O=1\n"
        "send &C=27&n=店小二&m=客官里边请\n");
    const std::string out = fx->OutputText();
    // Another player's text keeps its braces: no link is made of it.
    EXPECT_TRUE(Contains(out, "【私聊】李四(lisi)告诉你：{点这里|/kill hero}\n"));
    EXPECT_TRUE(dlg.Links.empty());
    EXPECT_EQ(fx->ColorAt(fx->PositionOf("【私聊】")), 0x00FF00u);
    EXPECT_TRUE(Contains(out, "店小二:客官里边请\n"));

    // Own list: details asked for the skill without them; master list: one batch.
    EXPECT_TRUE(Sent("^0 downloadskill 0 blade$"));
    EXPECT_TRUE(Sent("^0 downloadskill 0 parry$"));
    EXPECT_TRUE(Sent("^0 downloaduser 77$"));
    ASSERT_EQ(dlg.Player.Skills.size(), 2u);
    EXPECT_EQ(dlg.Player.Skills[0].SkillId, "blade");
    // The sword name learnt from C=16 serves this list too, while parry is shown under the general
    // name 普通技能.
    EXPECT_EQ(menu.Texts(), (Rows{"普通技能(parry)          40级\n", "剑法(sword)              60级\n"}));

    // C=34 and C=25 both carry U=77 and must end in a single entry.
    ASSERT_EQ(dlg.Users.size(), 1u);
    EXPECT_EQ(dlg.Users[0].UserName, "李四");
}

TEST_F(DispatchEndToEnd, AShopPageFillsTheActionMenu)
{
    ConsoleDlg& dlg = Play(
        "send &C=18&M=测试服&R=61&V=1.0&U=812\n"
        "send &C=37&st=1&R=25&good=12&name=馒头&amount=1&value=3\n"
        "send &C=37&st=2&good=10&name=包子&amount=10&value=20\n");
    EXPECT_EQ(menu.title, "买东西:\t第1页/共3页");
    // The goods stand in reverse order of arrival, 10 above 12. The heading and the last row carry
    // an empty command.
    EXPECT_EQ(menu.Commands(), (Rows{"", "/buy 10 0", "/buy 12 0", "/list 1", ""}));
    EXPECT_EQ(menu.Texts().front(), "名称              价格     数量");
    // Not buying: the page goes to the menu, not to the console.
    EXPECT_FALSE(Contains(fx->OutputText(), "商品:"));
    EXPECT_TRUE(dlg.ShopGoods.empty());
}

TEST_F(DispatchEndToEnd, AnOpenUsersDialogTakesItsPageAndDetails)
{
    std::string error;
    // Each expect holds back the next records until the console has sent that line: the page waits
    // for who, the details for the request of user 12. Play opens and logs in in one go, which
    // leaves no moment to put the dialog in place first.
    ASSERT_TRUE(server.LoadScenarioGbk("expect ^login\nsend &C=18&M=测试服&R=61&V=1.0&U=812\n"
                                       "expect ^812 who 0 0 0$\n"
                                       "send &C=33&n=2&i0=11&i1=12\n"
                                       "expect ^0 downloaduser 12$\n"
                                       "send &C=34&U=12&N=王五&I=wangwu&r=大侠\n"
                                       "send &C=19&M=完\n",
                                       &error))
        << error;
    ConsoleDlg& dlg = fx->Open();
    OnlineUsersDlg users(&dlg);
    // The console's sender puts the own id in front of each request.
    users.SetKind(0, [&](const std::string& text) { dlg.Socket->SendLine("812 " + text); });
    users.show();
    dlg.OnlineDlg = &users;
    ASSERT_NE(dlg.ConnectAndLogin(), 0);
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    dlg.Socket->SendLine("812 who 0 0 0");
    ASSERT_TRUE(SpinUntil([&] { return Contains(fx->OutputText(), "完\n"); }));
    // users is a local and ends with this test, while the window lives on in fx, so the pointer is
    // cleared here.
    dlg.OnlineDlg = nullptr;

    // One batch: the server reads each request of it as a line.
    EXPECT_TRUE(Sent("^812 downloaduser 11$"));
    // The dialog hands over both requests as one text, with a tab and a 0 before the second. The
    // sender adds 812 once, so user 11 is asked for under 812 and user 12 under 0.
    EXPECT_TRUE(Sent("^0 downloaduser 12$"));
    const Rows rows = Shown(*users.UserList);
    // Four header rows and one for each of the two ids. User 11 was never described, so row 4
    // stays blank; user 12 came as i1 and fills row 4 + 1 = 5.
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0], "当前在线玩家2人(第1/1页)");
    EXPECT_EQ(rows[4], " ");
    EXPECT_EQ(rows[5], "大侠                                  王五(wangwu)");
    // The details also join the known users.
    ASSERT_EQ(dlg.Users.size(), 1u);
    EXPECT_EQ(dlg.Users[0].UserName, "王五");
}

TEST_F(DispatchEndToEnd, GoodsAreCollectedWhileBuying)
{
    std::string error;
    // The line "812 go" serves only to release the shop record. With st=3 a single record makes a
    // whole page, where the shop test above needs two, with st=1 and st=2.
    ASSERT_TRUE(server.LoadScenarioGbk("expect ^login\nsend &C=18&M=测试服&R=61&V=1.0&U=812\n"
                                       "expect ^812 go$\n"
                                       "send &C=37&st=3&R=1&good=5&name=包子&amount=10&value=20\n"
                                       "send &C=19&M=完\n",
                                       &error))
        << error;
    ConsoleDlg& dlg = fx->Open();
    dlg.MenuHooks = &menu;
    dlg.BuyInProgress = true;
    ASSERT_NE(dlg.ConnectAndLogin(), 0);
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    dlg.Socket->SendLine("812 go");
    ASSERT_TRUE(SpinUntil([&] { return Contains(fx->OutputText(), "完\n"); }));
    EXPECT_TRUE(Contains(fx->OutputText(), "商品:包子               价格:20      \t数量:10\n"));
    ASSERT_EQ(dlg.ShopGoods.size(), 1u);
    EXPECT_EQ(dlg.ShopGoods[0].GoodsName, "包子");
    EXPECT_EQ(menu.title, "买东西:\t第1页/共1页");
    EXPECT_EQ(menu.Commands(), (Rows{"", "/buy 5 0", "/list 1", ""}));
    dlg.BuyInProgress = false;
}

} // namespace

}  // namespace pellor
