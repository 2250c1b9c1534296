/*
 * Checks record by record what the dispatcher does to the scene, the skills, the messages and the
 * shop. Each test feeds text whose C value picks the kind of record, then compares rows,
 * variables, menu items and host calls with exact expected values. Many kinds depend on earlier
 * ones: a greeting gives the own id, a scene record gives the holder id for the objects that
 * follow, and an object must be placed before it can be described. The shop tests also cover the
 * page state shared with a buying thread, where goods and state have to change under one lock.
 */
#include "pellor/core/dispatch/tests/DispatchFixture.h"

#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/tests/TestRecords.h"

#include <gmock/gmock.h>
#include <cstdio>
#include <chrono>
#include <limits>
#include <thread>

namespace pellor {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

using Rows = std::vector<std::string>;
const char* const kSep = "---------------------------------------";

class DispatchSceneTest : public DispatchFixture {};

// The target is dropped through the host's selection call with id 0, not by writing targetId
// alone, and the locate line carries the own id 500 from the greeting.
TEST_F(DispatchSceneTest, EnteringASceneResetsListsTargetAndReportsIt)
{
    LogIn();
    exits.AddRow("old exit", 0, 0);
    side.AddRow("old row", 0, 0);
    targetId = 77;
    Feed("&C=10&N=广场&R=100");
    EXPECT_EQ(side.RowTexts, (Rows{"场景：广场 (双击目标菜单)", kSep}));
    EXPECT_THAT(exits.RowTexts, IsEmpty());
    EXPECT_THAT(locates, ElementsAre(500));
    EXPECT_THAT(selected, ElementsAre(0));
    EXPECT_EQ(targetId, 0);
    EXPECT_EQ(scene.Id, 100);
    EXPECT_EQ(variables.at("_场景"), "广场");
    EXPECT_EQ(PrintedTexts(), Rows{"你进入了广场。\n"});
    EXPECT_EQ(sceneRecord.GetValue("N"), "广场");
}

// With no greeting there is no own id to locate, but the target is still reset.
TEST_F(DispatchSceneTest, BeforeTheGreetingNoLocateLineIsSent)
{
    Feed("&C=10&N=广场&R=100");
    EXPECT_THAT(locates, IsEmpty());
    EXPECT_THAT(selected, ElementsAre(0));
}

TEST_F(DispatchSceneTest, FightSceneGetsSkeletonAndOwnTeamLine)
{
    LogIn();
    player.Team = 1;
    Feed("&C=10&N=擂台&R=7&F=1");
    EXPECT_EQ(inFight, 1);
    // Thirteen rows of skeleton plus the own line. The title of team 1 is at row 7 and its first
    // member two rows below, at row 9.
    ASSERT_EQ(side.GetCount(), 14);
    EXPECT_EQ(side.GetRowText(0), "战斗场景：擂台 (双击逃跑)");
    EXPECT_EQ(side.GetRowText(7), "战队 1      ：状态   AP   MP");
    EXPECT_EQ(side.GetRowText(9), player.GetTeamLine());
    EXPECT_EQ(side.RowData[9], Key(500));
    EXPECT_EQ(side.GetRowText(12), "其他：");
}

// The scene view belongs to tab 0. On tab 2 the record must leave the displayed sheet alone.
TEST_F(DispatchSceneTest, OtherTabsKeepTheirRows)
{
    sideTab = 2;
    side.AddRow("sheet", 0, 0);
    Feed("&C=10&N=广场&R=100");
    EXPECT_EQ(side.RowTexts, Rows{"sheet"});
}

TEST_F(DispatchSceneTest, PersonStatusGivesOnePlaceholderThenDescriptionReplacesIt)
{
    LogIn();
    Feed("&C=10&N=广场&R=100");
    Feed("&C=11&E=100&T=42");
    // The second status for the same id finds the object already there, so it adds no further row.
    Feed("&C=11&E=100&T=42");
    EXPECT_EQ(side.RowTexts, (Rows{"场景：广场 (双击目标菜单)", kSep, "某人(mou ren)"}));
    Feed("&C=17&O=42&N=店小二&I=xiao er");
    EXPECT_EQ(side.GetRowText(2), "店小二(xiao er)");
    EXPECT_EQ(side.RowData[2], Key(42));
    Feed("&C=12&E=100&T=42");
    EXPECT_EQ(side.GetCount(), 2);
}

// A description only fills in an object that a status record has placed; for an unknown id it
// creates neither an object nor a row.
TEST_F(DispatchSceneTest, DescriptionWithoutStatusChangesNothing)
{
    LogIn();
    Feed("&C=10&N=广场&R=100");
    Feed("&C=17&O=43&N=路人");
    EXPECT_EQ(side.GetCount(), 2);
    EXPECT_THAT(scene.Objects, IsEmpty());
}

TEST_F(DispatchSceneTest, FightPlaceholderGoesUnderItsTeam)
{
    LogIn();
    player.Team = 5; // not listed
    Feed("&C=10&N=擂台&R=7&F=1");
    Feed("&C=11&E=7&T=42&tea=1&ap=3");
    Feed("&C=11&E=7&T=43&ap=3"); // no team but fight values: team 0
    // The member of team 0 is inserted at row 5 and pushes the block of team 1 down by one, which
    // is why 42 is found at row 10 and not at row 9.
    EXPECT_EQ(side.GetRowText(5), "某人");
    EXPECT_EQ(side.RowData[5], Key(43));
    EXPECT_EQ(side.GetRowText(10), "某人");
    EXPECT_EQ(side.RowData[10], Key(42));
}

TEST_F(DispatchSceneTest, RemovingTheTargetClearsItAndRebuildsItsHolderMenu)
{
    LogIn();
    Feed("&C=10&N=广场&R=100");
    Feed("&C=11&E=100&T=42");
    targetId = 42;
    variables["_目标"] = "xiao er";
    caption = "店小二";
    Feed("&C=12&E=100&T=42");
    EXPECT_EQ(targetId, 0);
    EXPECT_EQ(caption, "目标");
    EXPECT_EQ(variables.at("_目标"), "");

    targetId = 42;
    // Set back to zero because the records above may already have built the menu; only the next
    // record is to be counted.
    menu.targetBuilds = 0;
    // Here E names the target as the holder, so the target stays selected and only its menu is
    // built again.
    Feed("&C=12&E=42&T=9"); // something left the target's inventory
    EXPECT_EQ(menu.targetBuilds, 1);
    EXPECT_EQ(targetId, 42);
}

TEST_F(DispatchSceneTest, CarriedObjectsKeepHeaderAndLoadVariable)
{
    LogIn();
    // Tab 1 shows what the own character carries, and holder 500 in the records below is that
    // character.
    sideTab = 1;
    player.Capacity = 200;
    side.AddRow("header", 0, 0);
    side.AddRow(kSep, 0, 0);
    Feed("&C=11&E=500&T=9");
    EXPECT_EQ(side.GetRowText(2), "某物");
    Feed("&C=17&O=9&N=长剑&W=25");
    EXPECT_EQ(player.Load, 25);
    // A load of 25 on a capacity of 200 gives 12.5% in the header, while the variable holds
    // thousandths: 25 * 1000 / 200 = 125.
    EXPECT_EQ(side.RowTexts, (Rows{"张三携带：(12.5%)", kSep, "长剑"}));
    EXPECT_EQ(side.RowData[0], Key(500));
    EXPECT_EQ(variables.at("_负重"), "125");
    menu.sell = true;
    Feed("&C=12&E=500&T=9");
    EXPECT_EQ(side.RowTexts, (Rows{"张三携带：(0.0%)", kSep}));
    // Losing a carried object rebuilds the sell menu, because that menu is marked as open.
    EXPECT_EQ(menu.sellBuilds, 1);
    EXPECT_EQ(variables.at("_负重"), "0");
}

// The load in thousandths of the capacity, also for numbers at the ends of
// the 64-bit range, where the product would not fit.
TEST_F(DispatchSceneTest, LoadVariableIsTheExactQuotientHeldTo64Bits)
{
    const std::string max = std::to_string(std::numeric_limits<int64_t>::max());
    const std::string min = std::to_string(std::numeric_limits<int64_t>::min());
    // The quotient is cut toward zero, so -7 * 1000 / 3 gives -2333. Results beyond 64 bits stop
    // at the nearest end: the largest value over 1 stays the largest, and over -1 it becomes the
    // smallest. The largest over itself must give 1000 although the product on the way does not
    // fit.
    const struct {
        std::string load, capacity, expected;
    } cases[] = {
        {"25", "200", "125"},
        {"-7", "3", "-2333"},
        {"9223372036854775", "1000", "9223372036854775"},
        {max, "1", max},
        {max, "-1", min},
        {min, "-1", max},
        {max, max, "1000"},
    };
    LogIn();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.load + " / " + c.capacity);
        player.Load = 1; // the sheet takes u only while something is carried
        Feed("&C=15&u=" + c.load + "&v=" + c.capacity);
        EXPECT_EQ(variables.at("_负重"), c.expected) << c.load << " / " << c.capacity;
    }
}

TEST_F(DispatchSceneTest, FightActionIsPrintedAndChangesRowsOnlyOnTheSceneTab)
{
    LogIn();
    Feed("&C=10&N=擂台&R=7&F=1");
    Feed("&C=11&E=7&T=42&tea=0&ap=3");
    Feed("&C=17&O=42&N=强盗");
    sideTab = 2;
    const Rows before = side.RowTexts;
    // The action is recorded as text whatever tab is open, but on tab 2 the rows belong to the
    // sheet and may not be touched.
    Feed("&C=22&A=42&V=500&D=10&S=1&M=强盗砍了你一刀。");
    EXPECT_EQ(PrintedTexts().back(), "强盗砍了你一刀。\n");
    EXPECT_EQ(side.RowTexts, before);
}

TEST_F(DispatchSceneTest, OwnStatusWritesJialiAndPoisonVariables)
{
    LogIn();
    struct Case {
        const char* keys;
        const char* jiali;
        bool poisoned;
    } cases[] = {{"&jl=20&poi=1", "20", true}, {"&jl=-3&poi=0", "-3", false}, {"&poi=2", "0", true}, {"", "0", false}};
    // The cases run on the same variables, so their order matters: the second must remove the
    // poison entry the first one set, and the third must bring it back. Any nonzero poi here
    // counts as poisoned, and a missing jl is written as 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        Feed(std::string("&C=23&T=500") + c.keys);
        EXPECT_EQ(variables.at("_加力"), c.jiali);
        EXPECT_EQ(variables.count("_中毒"), c.poisoned ? 1u : 0u);
    }
}

TEST_F(DispatchSceneTest, OtherPersonStatusOnOtherTabsUpdatesOnlyTheModel)
{
    LogIn();
    Feed("&C=10&N=广场&R=100");
    Feed("&C=11&E=100&T=42");
    Feed("&C=17&O=42&N=店小二&I=xiao er");
    // Tab 1 shows carried objects, so a change to somebody in the scene must reach the stored
    // object without redrawing rows.
    sideTab = 1;
    const Rows before = side.RowTexts;
    Feed("&C=23&T=42&dis=晕");
    EXPECT_EQ(scene.FindById(42)->Disable, "晕");
    EXPECT_EQ(side.RowTexts, before);
}

TEST_F(DispatchSceneTest, TargetStatusRebuildsMenuUnlessSubmenuIsOpen)
{
    LogIn();
    targetId = 42;
    Feed("&C=23&T=42&sta=1");
    EXPECT_EQ(menu.targetBuilds, 1);
    // An open submenu holds back the rebuild, which would otherwise replace the items being shown;
    // the count therefore stays at 1.
    menu.submenu = true;
    Feed("&C=23&T=42&sta=1");
    EXPECT_EQ(menu.targetBuilds, 1);
}

TEST_F(DispatchSceneTest, ExitsArriveBelowTheHeaderInReverseOrder)
{
    // R=0 starts the list with its header. Each later exit goes in directly below the separator,
    // so the last one to arrive stands first.
    Feed("&C=24&R=0");
    Feed("&C=24&R=1&D=north");
    Feed("&C=24&R=2&D=south");
    EXPECT_EQ(exits.RowTexts, (Rows{"明显的出口是：", kSep, "south", "north"}));
}

TEST_F(DispatchSceneTest, ExitHeaderInAFightListsTheCarriedItems)
{
    LogIn();
    Feed("&C=10&N=擂台&R=7&F=1");
    Feed("&C=11&E=500&T=9");
    Feed("&C=17&O=9&N=长剑");
    // In a fight the side list is taken up by the teams, so the exit header becomes the carried
    // header and the items follow it. An exit arriving later is still inserted at row 2, above the
    // sword.
    Feed("&C=24&R=0");
    Feed("&C=24&R=1&D=north");
    EXPECT_EQ(exits.RowTexts, (Rows{"张三携带：(0.0%)", kSep, "north", "长剑"}));
}

TEST_F(DispatchSceneTest, OwnPresenceAddsTheOwnRowOnce)
{
    LogIn();
    Feed("&C=10&N=广场&R=100");
    Feed("&C=32&T=500");
    Feed("&C=32&T=500");
    // Id 501 is not the own character, so this record adds no row; the repeat before it finds the
    // own row already present.
    Feed("&C=32&T=501");
    EXPECT_EQ(side.RowTexts, (Rows{"场景：广场 (双击目标菜单)", kSep, "张三(zhang)"}));
}

TEST_F(DispatchSceneTest, IgnoredAndUnknownKindsLeaveNoTrace)
{
    LogIn();
    // The last two inputs have no C at all, one of them being empty text. They are passed over
    // quietly and not reported as failures.
    for (const char* text : {"&C=20&M=x", "&C=21&M=x", "&C=26&M=x", "&C=35&M=x", "&C=36&M=x", "&C=99&M=x",
                             "&C=9&M=x", "&M=x", ""}) {
        SCOPED_TRACE(text);
        Feed(text);
    }
    EXPECT_THAT(printed, IsEmpty());
    EXPECT_THAT(sent, IsEmpty());
    EXPECT_THAT(failed, IsEmpty());
}

TEST_F(DispatchSceneTest, AFailingRecordIsReportedOnceAndTheNextIsHandled)
{
    // Print throws on this text. The dispatcher catches it, prints its own error line through the
    // same call and hands the complete record text to the log, then stays usable for the next
    // record.
    Feed("&C=19&M=boom");
    EXPECT_EQ(PrintedTexts(), Rows{"解析封包出现严重错误。请查看记录文件。\n"});
    EXPECT_THAT(failed, ElementsAre("&C=19&M=boom"));
    Feed("&C=19&M=你好");
    EXPECT_EQ(PrintedTexts().back(), "你好\n");
    EXPECT_EQ(failed.size(), 1u);
}

class DispatchSkillsTest : public DispatchFixture {};

// A skill list for another character becomes a submenu. B=1 starts it and drops the old items, E=1
// ends it, puts the items in order of skill id and requests the names that are still unknown.
TEST_F(DispatchSkillsTest, MasterListNamesKnownSkillsAndAsksForTheRest)
{
    LogIn();
    targetId = 42;
    Feed("&C=16&S=sword&N=剑法");
    Feed("&C=16&S=blade&N=刀法");
    menu.items.push_back({"old", 0, "", ""});
    Feed("&C=13&T=42&S=sword&L=50&B=1");
    Feed("&C=13&T=42&S=parry&L=40");
    Feed("&C=13&T=42&S=blade&L=30&E=1");
    EXPECT_TRUE(menu.submenu);
    ASSERT_EQ(menu.items.size(), 3u);
    // The name part is padded to 25 columns, with a Chinese character counting as two: 4 + 7 for
    // this one leaves 14 spaces.
    EXPECT_EQ(menu.items[0].text, "刀法(blade)              30级\n");
    EXPECT_EQ(menu.items[1].text, "普通技能(parry)          40级\n");
    EXPECT_EQ(menu.items[1].command, "/learn parry");
    EXPECT_EQ(menu.items[1].key, 42);
    EXPECT_EQ(menu.items[2].text, "剑法(sword)              50级\n");
    // Only parry had no name, so it alone is requested and shown under a general name until then.
    // The pending ids are emptied once the request is sent.
    EXPECT_THAT(sent, ElementsAre("0 downloadskill 0 parry\t"));
    EXPECT_THAT(dispatcher.PendingSkillIds, IsEmpty());
    EXPECT_FALSE(menu.shown);
}

TEST_F(DispatchSkillsTest, PendingRequestsAreBatchedBelow450Bytes)
{
    LogIn();
    for (int i = 0; i < 40; ++i) {
        SCOPED_TRACE("skill " + std::to_string(i));
        // Room for 20 characters and the closing zero: 5 letters followed by 15 digits.
        char id[21];
        std::snprintf(id, sizeof id, "skill%015d", i);
        Feed(std::string("&C=13&T=42&S=") + id + (i == 39 ? "&E=1" : ""));
    }
    ASSERT_EQ(sent.size(), 4u);
    // One request is 18 characters of command, 20 of id and a tab, 39 in all. Eleven make 429
    // bytes and a twelfth would make 468, so 40 ids split into 11, 11, 11 and 7.
    const std::size_t pieces[] = {11, 11, 11, 7};
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE("line " + std::to_string(i));
        EXPECT_EQ(sent[i].size(), pieces[i] * 39);
        EXPECT_LT(sent[i].size(), 450u);
    }
    // The ids are sent from the newest back to the oldest, so the first line begins with number
    // 39.
    EXPECT_EQ(sent[0].substr(0, 39), "0 downloadskill 0 skill000000000000039\t");
}

TEST_F(DispatchSkillsTest, OwnListEndSortsAsksForDetailsAndRefreshes)
{
    LogIn();
    sideTab = 3;
    Feed("&C=13&T=500&S=sword&L=50&B=1");
    Feed("&C=13&T=500&S=blade&L=40");
    // Details are requested once for the whole list, so nothing may go out before the record with
    // E=1.
    EXPECT_EQ(skillRequests, 0);
    Feed("&C=13&T=500&S=axe&L=30&E=1");
    EXPECT_EQ(skillRequests, 1);
    ASSERT_EQ(player.Skills.size(), 3u);
    // The end of the list also sorts the skills by id, and the open skills tab is redrawn from the
    // sorted list.
    EXPECT_EQ(player.Skills[0].SkillId, "axe");
    EXPECT_EQ(player.Skills[2].SkillId, "sword");
    EXPECT_EQ(side.GetRowText(0), "技能信息");
}

TEST_F(DispatchSkillsTest, PingAnswerPrintsLatency)
{
    pingStamp = 1000;
    // The counter has moved 250000000 ticks at 1000000000 ticks a second, a quarter of a second,
    // hence 250.00 milliseconds.
    now = 1000 + 250000000;
    Feed("&C=16&S=pingtest&N=fs-pingtest");
    EXPECT_EQ(PrintedTexts(), Rows{"延迟250.00毫秒。\n"});
    // The skill id alone does not make a ping answer; with another name no latency is printed.
    Feed("&C=16&S=pingtest&N=other");
    EXPECT_EQ(printed.size(), 1u);
}

TEST_F(DispatchSkillsTest, SheetWritesVariablesAndNamesTheScriptOnce)
{
    LogIn();
    player.Capacity = 0; // guarded: no division
    Feed("&C=15&o=hero&p=英雄&b=30&E=21&F=22&G=23&H=24&a=18&c=600&q=男");
    EXPECT_EQ(variables.at("_等级"), "30");
    EXPECT_EQ(variables.at("_力量"), "21");
    EXPECT_EQ(variables.at("_体质"), "22");
    EXPECT_EQ(variables.at("_智慧"), "23");
    EXPECT_EQ(variables.at("_敏捷"), "24");
    EXPECT_EQ(variables.at("_年龄"), "18");
    EXPECT_EQ(variables.at("_声望"), "600");
    EXPECT_EQ(variables.at("_性别"), "男");
    ASSERT_EQ(named.size(), 1u);
    EXPECT_EQ(named[0].first, player.Name);
    EXPECT_EQ(named[0].second, player.IdText);
    EXPECT_TRUE(nameIdTaken);
    // The second sheet still updates the variables, but nameIdTaken is already set, so the host is
    // not asked to name the script again.
    Feed("&C=15&b=31");
    EXPECT_EQ(named.size(), 1u);
    EXPECT_EQ(variables.at("_等级"), "31");
}

TEST_F(DispatchSkillsTest, EquipStateOfAnotherCharacterChangesNothing)
{
    LogIn();
    sideTab = 1;
    side.AddRow("x", 0, 0);
    // Id 501 is not the own character, so the record must neither redraw the carried list nor
    // build the menu.
    Feed("&C=14&T=501&B=1&I1=9&E1=3");
    EXPECT_EQ(side.RowTexts, Rows{"x"});
    EXPECT_EQ(menu.targetBuilds, 0);
    Feed("&C=14&T=500&B=0");
    EXPECT_EQ(side.GetRowText(0), "张三携带：(0.0%)");
    EXPECT_EQ(menu.targetBuilds, 1);
}

TEST_F(DispatchSkillsTest, RepeatedSpellIsAddedOnce)
{
    LogIn();
    // A spell is accepted only for a skill the character has, so the skill comes first. The repeat
    // is recognised as the same spell, and the one for an unlisted skill is dropped.
    Feed("&C=13&T=500&S=sword&L=50&B=1&E=1");
    Feed("&C=16&S=sword&N=剑法&s=1");
    Feed("&C=28&S=sword&M=slash&N=快剑");
    Feed("&C=28&S=sword&M=slash&N=快剑");
    Feed("&C=28&S=nosuch&M=slash&N=快剑");
    EXPECT_EQ(player.Spells.size(), 1u);
}

class DispatchMessagesTest : public DispatchFixture {};

TEST_F(DispatchMessagesTest, GreetingTakesTheOwnIdOnce)
{
    Feed("&C=18&M=测试服&R=61&V=1.0&U=812");
    EXPECT_EQ(player.Id, 812);
    EXPECT_THAT(locates, ElementsAre(812));
    // The own id is already known, so no second locate is sent, although the greeting is printed
    // and the icon shown again.
    Feed("&C=18&M=测试服&R=62&V=1.0&U=812");
    EXPECT_THAT(locates, ElementsAre(812));
    EXPECT_EQ(connectedIcons, 2);
    EXPECT_EQ(PrintedTexts().back(), "【系统】测试服已经运行了62秒。当前版本1.0。\n");
    // With F=1 the record is a plain notice: its text is printed without the running time, and the
    // icon is not touched.
    Feed("&C=18&F=1&M=公告");
    EXPECT_EQ(PrintedTexts().back(), "公告\n");
    EXPECT_EQ(connectedIcons, 2);
}

TEST_F(DispatchMessagesTest, TextLinesAndPrivateMessages)
{
    lookupPending = true;
    Feed("&C=19&M=一");
    Feed("&C=30&M=二");
    Feed("&C=29&M=三&F=other");
    EXPECT_TRUE(lookupPending);
    // Among these message records only the one marked addfriend ends a waiting lookup; the marker
    // other has just left it pending.
    Feed("&C=29&M=四&F=addfriend");
    EXPECT_FALSE(lookupPending);
    Feed("&C=31&n=李四&i=lisi&M=[看这里]");
    ASSERT_EQ(printed.size(), 5u);
    EXPECT_EQ(PrintedTexts(), (Rows{"一\n", "二\n", "三\n", "四\n", "$HIG【私聊】李四(lisi)告诉你：[看这里]\n"}));
    EXPECT_FALSE(printed[0].inert);
    // Words written by another player are printed with the inert flag set, unlike the ordinary
    // text lines.
    EXPECT_TRUE(printed[4].inert);
}

// One answer to a user lookup with what must follow from it. A null online value means that the O
// key is left out of the record.
struct LookupCase {
    bool pending;
    const char* online;
    int64_t target;
    const char* printedText; // nullptr: nothing printed
    bool requested;
    bool removed;
};
void PrintTo(const LookupCase& c, std::ostream* os) { *os << (c.pending ? "pending, " : "not pending, ") << "online " << c.online << ", target " << c.target; }

class DispatchLookupTest : public DispatchFixture, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(DispatchLookupTest, AnswerToFindUser)
{
    const LookupCase& c = GetParam();
    lookupPending = c.pending;
    lookupName = "李四";
    // A target other than 0 and 77, so that a target left alone can be told from one that was
    // cleared or selected.
    targetId = 1;
    UserRecord known(MakeRecord("&C=34&U=77&N=李四&I=lisi"));
    users.push_back(known);
    Feed(std::string("&C=25&U=77") + (c.online ? std::string("&O=") + c.online : ""));
    EXPECT_FALSE(lookupPending);
    EXPECT_EQ(targetId, c.target);
    if (c.printedText) {
        ASSERT_EQ(printed.size(), 1u);
        EXPECT_EQ(printed[0].text, c.printedText);
        EXPECT_TRUE(printed[0].inert);
    } else {
        EXPECT_THAT(printed, IsEmpty());
    }
    EXPECT_EQ(sent, c.requested ? Rows{"0 downloaduser 77"} : Rows{});
    EXPECT_EQ(users.empty(), c.removed);
    // A found user is selected the normal way, which tells the followers.
    EXPECT_EQ(selected, c.target == 77 ? std::vector<int64_t>{77} : std::vector<int64_t>{});
    if (c.target == 77) {
        // Selecting the user resets caption and variable, so the name seen here must have been
        // written after the selection.
        EXPECT_EQ(caption, "李四");
        EXPECT_EQ(variables.at("_目标"), "李四");
    }
}

// Online decides whether details are requested or the user is removed, and it does so even when no
// lookup was pending. Pending decides only whether a line is printed and a found user selected. A
// missing O counts as offline.
INSTANTIATE_TEST_SUITE_P(Answers, DispatchLookupTest,
                         ::testing::Values(LookupCase{true, "1", 77, "找到玩家李四。\n", true, false},
                                           LookupCase{true, "0", 1, "玩家李四不在线。\n", false, true},
                                           LookupCase{true, nullptr, 1, "玩家李四不在线。\n", false, true},
                                           LookupCase{false, "1", 1, nullptr, true, false},
                                           LookupCase{false, "0", 1, nullptr, false, true}));

TEST_F(DispatchMessagesTest, UserDetailsUpdateTheKnownUsersAndTheTargetCaption)
{
    Feed("&C=34&U=77&N=李四&I=lisi");
    Feed("&C=34&U=78&N=王五&I=wangwu");
    targetId = 77;
    // The user is found by id, so the new name replaces the old one in place and the list stays at
    // two. The caption follows because 77 is also the target.
    Feed("&C=34&U=77&N=李四四&I=lisi");
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].UserName, "李四四");
    EXPECT_EQ(caption, "李四四");
    EXPECT_THAT(onlineKinds, IsEmpty());
    onlineVisible = true;
    Feed("&C=33&n=2&i0=77");
    Feed("&C=34&U=78&N=王五&I=wangwu");
    EXPECT_THAT(onlineKinds, ElementsAre(33, 34));
}

TEST_F(DispatchMessagesTest, TalkMenuCollectsItemsUntilItsEndAndTheNextStartsAfresh)
{
    targetId = 42;
    menu.items.push_back({"stale", 0, "", ""});
    // The first item of a talk clears what the menu held before. A topic becomes an ask command, a
    // text beginning with $0 is kept as it is, and an item without c gets an empty command.
    Feed("&C=27&s=问路&c=road");
    Feed("&C=27&s=买东西&c=$0buy");
    Feed("&C=27&s=离开");
    EXPECT_TRUE(menu.submenu);
    Feed("&C=27&e=1");
    EXPECT_TRUE(menu.shown);
    ASSERT_EQ(menu.items.size(), 3u);
    EXPECT_EQ(menu.items[0].command, "/ask road");
    EXPECT_EQ(menu.items[1].command, "$0buy");
    EXPECT_EQ(menu.items[2].command, "");
    EXPECT_EQ(menu.items[0].key, 42);
    // After the end mark the next item opens a new menu, so the three earlier items are gone.
    Feed("&C=27&s=再见&c=bye");
    EXPECT_EQ(menu.Texts(), Rows{"再见"});
}

TEST_F(DispatchMessagesTest, TopicsAndSkillIdsWithCommandSyntaxAddNoItem)
{
    targetId = 42;
    // Topics with a semicolon or square brackets are refused, since they would be read as command
    // syntax. A $0 template may contain a semicolon and passes unchanged.
    Feed("&C=27&s=坏&c=road;!exit");
    Feed("&C=27&s=坏&c=[_目标]");
    Feed("&C=27&s=模板&c=$0buy 1;2");
    Feed("&C=27&s=问路&c=road");
    Feed("&C=27&e=1");
    EXPECT_EQ(menu.Commands(), (Rows{"$0buy 1;2", "/ask road"}));

    LogIn();
    // Skill ids are held to the same rule. This refused record is the start of the list, and the
    // old talk items must disappear even though it adds none itself.
    Feed("&C=13&T=42&S=sw{ord}&L=50&B=1");
    Feed("&C=13&T=42&S=parry&L=40&E=1");
    EXPECT_EQ(menu.Commands(), Rows{"/learn parry"});
}

TEST_F(DispatchMessagesTest, TalkTextIsPrintedAndAddsNoItem)
{
    Feed("&C=27&n=店小二&m=客官里边请");
    EXPECT_EQ(PrintedTexts(), Rows{"店小二:客官里边请\n"});
    EXPECT_THAT(menu.items, IsEmpty());
}

TEST_F(DispatchMessagesTest, SilentModeKeepsTheTalkMenuHidden)
{
    popUp = false;
    Feed("&C=27&s=问路&c=road");
    // The end mark would normally show the menu; when popups are not allowed the collected item
    // stays in it unseen.
    Feed("&C=27&e=1");
    EXPECT_FALSE(menu.shown);
    EXPECT_EQ(menu.items.size(), 1u);
}

TEST_F(DispatchMessagesTest, BuyingCollectsPricedTalkItemsAndEndsTheList)
{
    buying = true;
    ShopState = 0;
    Feed("&C=27&s=包子&c=$0buy 1");
    Feed("&C=27&s=问路&c=road");
    // Only the item with a buy command counts as goods; the question about the road is neither
    // printed nor collected. The end mark then sets ShopState to 2, the value that tells of a
    // completed page.
    Feed("&C=27&e=1");
    EXPECT_EQ(shopGoods.size(), 1u);
    EXPECT_EQ(PrintedTexts(), Rows{"包子\n"});
    EXPECT_EQ(ShopState.load(), 2);
    buying = false;
}

// ShopState and ShopTotalRows are not declared in the fixture and are set to 0 both before and
// after each test here, so no page state passes from one test to the next.
class DispatchShopTest : public DispatchFixture {
protected:
    void SetUp() override
    {
        ShopState = 0;
        ShopTotalRows = 0;
        targetId = 42;
    }
    void TearDown() override
    {
        ShopState = 0;
        ShopTotalRows = 0;
    }
};

TEST_F(DispatchShopTest, SingleEntryPageHoldsHeaderGoodsAndPageItems)
{
    // In these pages st=1 marks the first entry, 0 a middle one, 2 the last, and 3 an entry that
    // is both first and last. R is the number of goods on all pages: 25 at ten a page make 3.
    Feed("&C=37&st=3&R=25&good=5&name=包子&amount=10&value=20");
    EXPECT_TRUE(menu.submenu);
    EXPECT_EQ(menu.title, "买东西:\t第1页/共3页");
    ASSERT_EQ(menu.items.size(), 4u);
    EXPECT_EQ(menu.items[0].text, "名称              价格     数量");
    EXPECT_EQ(menu.Texts()[2], "下一页");
    EXPECT_EQ(menu.Texts()[3], "返回");
    // Page numbers in commands count from 0 while the title counts from 1, so the next page after
    // the first is list 1.
    EXPECT_EQ(menu.Commands(), (Rows{"", "/buy 5 0", "/list 1", ""}));
    // The header sorts before the goods by its key -1. The page items have empty keys, which would
    // sort before everything, so they must be added after the sort.
    EXPECT_EQ(menu.Field(&MenuItem::sortKey), (Rows{"-1", "5", "", ""}));
    EXPECT_EQ(menu.layouts, 1);
}

TEST_F(DispatchShopTest, LaterPageSortsGoodsAndOffersThePreviousPage)
{
    shopPage = 1;
    // The goods arrive as 12, 10, 11 and must end up in order of id. The items for changing the
    // page come after them, and the layout is done once for each record.
    Feed("&C=37&st=1&R=25&good=12&name=馒头&amount=1&value=3");
    Feed("&C=37&st=0&good=10&name=包子&amount=1&value=2");
    Feed("&C=37&st=2&good=11&name=油条&amount=1&value=4");
    EXPECT_EQ(menu.title, "买东西:\t第2页/共3页");
    EXPECT_EQ(menu.Commands(), (Rows{"", "/buy 10 1", "/buy 11 1", "/buy 12 1", "/list 0", "/list 2", ""}));
    EXPECT_EQ(menu.Texts()[4], "上一页");
    EXPECT_EQ(menu.layouts, 3);
}

TEST_F(DispatchShopTest, PageCountOfTotalsAtTheEndsOfTheRange)
{
    const struct {
        const char* total;
        const char* title;
    } cases[] = {
        {"2147483647", "买东西:\t第1页/共214748365页"},
        {"-2147483648", "买东西:\t第1页/共-214748363页"},
    };
    // 2147483647 gives 214748364 full pages and one more for the remainder of 7. The lowest value
    // divides to -214748364 with a remainder, which also adds one. Adding 9 before dividing would
    // overflow at the upper end.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        Feed(std::string("&C=37&st=3&R=") + c.total + "&good=5&name=包子&amount=1&value=2");
        EXPECT_EQ(menu.title, c.title) << c.total;
    }
}

TEST_F(DispatchShopTest, ThePageCountIsWholePagesOfTenWhateverPageIsShown)
{
    const struct {
        int32_t page;
        const char* total;
        const char* title;
    } cases[] = {
        {0, "20", "买东西:\t第1页/共2页"},
        {0, "21", "买东西:\t第1页/共3页"},
        {5, "21", "买东西:\t第6页/共3页"},
        {1, "10", "买东西:\t第2页/共1页"},
        {0, "0", "买东西:\t第1页/共0页"},
    };
    // An exact multiple gets no extra page: 20 goods make 2 pages and 21 make 3. The page shown is
    // not held to that count, so page 6 of 3 is possible, and no goods make 0 pages.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total);
        shopPage = c.page;
        Feed(std::string("&C=37&st=3&R=") + c.total + "&good=5&name=包子&amount=1&value=2");
        EXPECT_EQ(menu.title, c.title);
    }
}

TEST_F(DispatchShopTest, WhileBuyingGoodsArePrintedAndCollectedBeforeThePageEnds)
{
    buying = true;
    Feed("&C=37&st=3&R=1&good=5&name=包子&amount=10&value=20");
    EXPECT_EQ(PrintedTexts(), Rows{"商品:包子               价格:20      \t数量:10\n"});
    ASSERT_EQ(shopGoods.size(), 1u);
    EXPECT_EQ(shopGoods[0].GoodsId, 5);
    // A page of one entry leaves the state at 3, and by then its goods are already in the list.
    EXPECT_EQ(ShopState.load(), 3);
    buying = false;
}

TEST_F(DispatchShopTest, BuyingWorkerNeverSeesAPageEndBeforeItsGoods)
{
    // Leaves the menu out, so that the test turns only on the shared goods and state.
    hasMenu = false;
    buying = true;
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::atomic<int> seen{0};
    // Reads as the buying worker does: state and goods under the lock, and
    // takes each completed page.
    std::thread worker([&] {
        while (!done) {
            std::lock_guard<std::mutex> hold(ShopGoodsLock);
            if (ShopState == 2) {
                // Each page brings two goods and the list is never emptied, so an odd count at
                // state 2 means that the end of the page became visible before its second entry.
                if (shopGoods.size() % 2 != 0)
                    ++torn;
                ++seen;
                ShopState = 0;
            }
        }
    });
    for (int page = 0; page < 300; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        Feed("&C=37&st=1&R=600&good=1&name=a&amount=1&value=1");
        Feed("&C=37&st=2&good=2&name=b&amount=1&value=1");
        // The next page is asked for only once this one was taken.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // The time limit keeps the loop from hanging when a page end is missed; the counts at the
        // end then show the failure.
        while (seen.load() <= page && std::chrono::steady_clock::now() < limit)
            std::this_thread::yield();
    }
    done = true;
    // The goods are read below without the lock, which is allowed only after the worker has ended.
    // A return before this join would end the whole program, as a running thread would be
    // destroyed.
    worker.join();
    buying = false;
    EXPECT_EQ(seen.load(), 300);
    EXPECT_EQ(torn.load(), 0);
    EXPECT_EQ(shopGoods.size(), 600u);
}

TEST_F(DispatchShopTest, WithoutAMenuThePageIsStillCollected)
{
    hasMenu = false;
    buying = true;
    // Collecting goods for the buying worker must not depend on a menu being there to show them.
    Feed("&C=37&st=3&R=1&good=5&name=包子&amount=10&value=20");
    EXPECT_EQ(shopGoods.size(), 1u);
    buying = false;
}

} // namespace

}  // namespace pellor
