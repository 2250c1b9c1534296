/*
 * Runs the engine's background commands for selling, giving, dropping, picking up, healing, buying
 * and looping against a host that records what they send, run and print. A test fills the player
 * state, usually gives OnSend a small server that changes this state, then starts a worker and
 * advances the clock. The worker goes on by what it finds in the state, so the server has to be in
 * place before Start, which already lets the worker reach its first wait. The shop's state is
 * global and outlives a single test.
 */
#include "pellor/automation/engine/tests/EngineFixture.h"
#include "pellor/automation/engine/WorkerActions.h"
#include "pellor/core/model/GoodsRecord.h"

#include <algorithm>
#include <climits>

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

class Worker : public EngineFixture {
public:
    // Starts on the UI thread and then lets the worker settle, so its first output can be checked
    // right away. StartWorker tells whether the text is a worker command, not whether the work
    // succeeded: a malformed !for passes here too.
    void Start(const std::string& command, int delay = 0)
    {
        bool worker = false;
        host.Ui([&] { worker = engine->StartWorker(command, delay); });
        ASSERT_TRUE(worker) << command;
        ASSERT_TRUE(clock.Settle());
    }
    // The server takes an item away when it is sold, given or dropped.
    void ServerRemovesItems()
    {
        // Takes the whole object away, even if only a part of its amount was given. The "%*d"
        // skips the target, which in a sell line comes before the object.
        host.OnSend = [this](const std::string& line) {
            long long object = 0;
            if (std::sscanf(line.c_str(), "sell %*d %lld", &object) == 1 ||
                std::sscanf(line.c_str(), "give %lld", &object) == 1 || std::sscanf(line.c_str(), "drop %lld", &object) == 1) {
                auto& items = host.PlayerState.Objects;
                items.erase(std::remove_if(items.begin(), items.end(), [&](const GameObject& o) { return o.Id == object; }),
                            items.end());
            }
        };
    }
    Strings Sent() { return host.Entries("send:"); }
    Strings Printed() { return host.Entries("print:"); }
};

TEST_F(Worker, SellLeavesExactlyWhatTheListKeeps)
{
    Load(Lines({"[Nosell]", "Nosell_NUM=1", "Nosell_1=时空传送贴"}));
    host.Ui([&] {
        host.Carry(1, "金币", 100);
        host.Carry(2, "铁剑");
        host.Carry(3, "时空传送贴");
        host.Carry(4, "布衣");
        host.Carry(5, "草鞋");
        host.Target = 9;
    });
    ServerRemovesItems();
    Start("!sell");
    Advance(10000);
    // The gold is passed over although the list of kept items doesn't name it. The first number is
    // the target, the second the object.
    EXPECT_EQ(Sent(), (Strings{"sell 9 2 0", "sell 9 4 0", "sell 9 5 0"}));
    std::vector<std::string> left;
    for (const GameObject& o : host.PlayerState.Objects)
        left.push_back(o.Name);
    EXPECT_EQ(left, (Strings{"金币", "时空传送贴"}));
    // The profit is counted from the gold carried. This server pays nothing, so it is 0 for three
    // items sold.
    EXPECT_EQ(Printed(), Strings{"出售完毕。共获利0金币。\n"});
}

TEST_F(Worker, SellWaitsForEachItemToGoWithALimit)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        host.Carry(2, "铁剑");
        host.Carry(3, "布衣");
    });
    // The server is slow with the first and never takes the second.
    host.OnSend = [this](const std::string& line) {
        if (line == "sell 0 2 0")
            return;
    };
    Start("!sell", 0);
    // The pause between two sales is over, but the first item is still carried, so the second must
    // not be sent yet.
    Advance(700);
    EXPECT_EQ(Sent(), Strings{"sell 0 2 0"});
    Advance(1000);
    host.Ui([&] { host.PlayerState.Objects.erase(host.PlayerState.Objects.begin()); });
    // Once the item is gone, the worker has to notice within 50 ms.
    Advance(50);
    EXPECT_EQ(Sent(), (Strings{"sell 0 2 0", "sell 0 3 0"}));
    // The second item never goes, so only the limit kSellWaitMs lets the worker finish and print
    // its message.
    Advance(700 + WorkerActions::kSellWaitMs);
    EXPECT_EQ(Printed(), Strings{"出售完毕。共获利0金币。\n"});
}

// A shop that buys one piece of a stack per sale line, paying for it as
// long as it pays at all; the stack goes when its last piece is sold.
class SellingTo : public Worker {
public:
    void SetUp() override
    {
        Load(Lines({"[Setting]"}));
        host.Ui([&] {
            host.Carry(1, "金币", 100);
            host.Carry(2, "羽箭", 3);
            host.Carry(3, "布衣");
        });
        host.OnSend = [this](const std::string& line) {
            long long id = 0;
            if (std::sscanf(line.c_str(), "sell %*d %lld", &id) != 1)
                return;
            auto& items = host.PlayerState.Objects;
            auto sold = std::find_if(items.begin(), items.end(), [&](const GameObject& o) { return o.Id == id; });
            // An unpaid sale changes nothing: neither the gold nor the stack.
            if (sold == items.end() || !Pays(id))
                return;
            // The gold is carried first, so it is at the front, and each paid sale adds 10 to it.
            items.front().Amount += 10;
            // Paying comes before taking, so a test can have a piece paid for that still stays.
            if (Takes(id) && --sold->Amount == 0)
                items.erase(sold);
        };
    }
    // Looked up at each sale, so a test can replace either one after SetUp and before Start.
    std::function<bool(long long id)> Pays = [](long long) { return true; };
    std::function<bool(long long id)> Takes = [](long long) { return true; };
};

TEST_F(SellingTo, AStackIsSoldAgainWhilePaidForUntilItGoes)
{
    Start("!sell");
    Advance(20000);
    // Three arrows need three lines and the robe one. Four sales at 10 make the 40 in the message.
    EXPECT_EQ(Sent(), (Strings{"sell 0 2 0", "sell 0 2 0", "sell 0 2 0", "sell 0 3 0"}));
    EXPECT_EQ(Printed(), Strings{"出售完毕。共获利40金币。\n"});
}

TEST_F(SellingTo, AStackThatStaysThoughPaidIsPassedOverAfterAFewTries)
{
    Takes = [](long long id) { return id != 2; };
    Start("!sell");
    Advance(60000);
    const Strings sent = Sent();
    // Every try is paid, so payment alone would keep the worker on this stack for good;
    // kMaxRetries ends it. The profit is that many sales plus the one of the robe, 10 each.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "sell 0 2 0"), WorkerActions::kMaxRetries);
    EXPECT_EQ(sent.back(), "sell 0 3 0");
    EXPECT_EQ(Printed(), Strings{"出售完毕。共获利" + std::to_string(10 * (WorkerActions::kMaxRetries + 1)) + "金币。\n"});
}

TEST_F(SellingTo, AnUnpaidSaleMovesOnToTheNextObject)
{
    Pays = [](long long id) { return id != 2; };
    Start("!sell");
    Advance(20000);
    EXPECT_EQ(Sent(), (Strings{"sell 0 2 0", "sell 0 3 0"}));
    // The gold and the unsold arrows are left. Without payment the stack isn't tried a second
    // time.
    EXPECT_EQ(host.PlayerState.Objects.size(), 2u);
}

TEST_F(Worker, ANegativeDelayPausesTheMinimumNotWeeks)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        host.Carry(2, "铁剑");
        host.Carry(3, "布衣");
    });
    ServerRemovesItems();
    Start("!sell", -5);
    // 699 and then 1 bracket the minimum pause of 700 ms. Read as an unsigned 32-bit number of
    // milliseconds, -5 would be a wait of about 49 days.
    Advance(699);
    EXPECT_EQ(Sent().size(), 1u);
    Advance(1);
    EXPECT_EQ(Sent().size(), 2u);
}

TEST_F(Worker, ASecondStartOfOneKindIsIgnored)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] { host.Carry(2, "铁剑"); });
    Start("!sell");
    // StartWorker accepts this call too, but no second worker runs: there is one sale and one
    // closing message.
    Start("!sell");
    Advance(20000);
    EXPECT_EQ(Sent(), Strings{"sell 0 2 0"});
    EXPECT_EQ(Printed().size(), 1u);
}

TEST_F(Worker, GiveNeedsATargetAndCountsWhatItGives)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        host.Carry(1, "金币", 30000);
        host.Carry(2, "金币", 30000);
        host.Carry(3, "铁剑");
    });
    Start("!Give 1");
    EXPECT_EQ(Printed(), Strings{"你应该先指定一个目标。。\n"});
    host.Ui([&] { host.Target = 7; });
    Start("!Give 1");
    EXPECT_EQ(Sent(), Strings{"give 3 to 7 1"});
    host.ClearLog();
    ServerRemovesItems();
    Start("!Give 金币,25000");
    Advance(5000);
    // The first pile of 30000 covers the 25000, so the second isn't touched. The message counts
    // the amount given, not the whole pile that the server took away.
    EXPECT_EQ(Sent(), Strings{"give 1 to 7 25000"});
    EXPECT_EQ(Printed(), Strings{"Give完成。成功Give物品“金币”25000个。\n"});
}

TEST_F(Worker, CountsAreClampedAndACountBelowOneIsRefused)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        // 2 to the power of 40 is beyond a 32-bit amount, so "all" below has to send INT32_MAX
        // instead of a cut-off number.
        host.Carry(1, "元宝", int64_t(1) << 40);
        host.Target = 7;
    });
    Start("!Give 元宝,0");
    Start("!Drop 元宝,-3");
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(Printed(), (Strings{"!Give的数量必须大于0。\n", "!Drop的数量必须大于0。\n"}));
    host.ClearLog();
    ServerRemovesItems();
    Start("!Give 元宝,all");
    Advance(1000);
    EXPECT_EQ(Sent(), Strings{"give 1 to 7 " + std::to_string(INT32_MAX)});
    host.ClearLog();
    // For !buy, a count of 0 ends in the usual message for a failed purchase, not in the one about
    // counts.
    Start("!buy 回城卷轴,0");
    EXPECT_EQ(Printed(), Strings{"购买回城卷轴失败。\n"});
}

TEST_F(Worker, DropOfAnItemThatStaysEndsAfterAFewTries)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        host.Carry(1, "破碎的纸片");
        host.Carry(2, "破碎的纸片", 3);
    });
    // The server keeps the first piece.
    host.OnSend = [this](const std::string& line) {
        if (line.rfind("drop 2 ", 0) == 0)
            host.PlayerState.Objects.pop_back();
    };
    Start("!Drop 破碎的纸片,all");
    Advance(10000);
    const Strings sent = Sent();
    // The piece that stays uses up its tries, then the worker goes on to the next one with its
    // full amount of 3.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "drop 1 12 12 to 0 1"), WorkerActions::kMaxRetries);
    EXPECT_EQ(sent.back(), "drop 2 12 12 to 0 3");
    // Text that is no worker command gets false.
    EXPECT_FALSE(engine->StartWorker("x", 0));
}

TEST_F(Worker, PickUpTriesEachRowAFewTimesThenFleesTheFight)
{
    Load(Lines({"[Wupin]", "Wupin1=*金*"}));
    host.Ui([&] {
        // The item sits below a heading and a blank row, which the worker has to pass over to
        // reach object 11.
        host.Side.AddRow("其他：", 0, 0);
        host.Side.AddRow("", 0, 0);
        host.Side.AddRow("一些金子", 11, 0);
        host.Fighting = true;
    });
    int flees = 0;
    host.Interpret = [&](const std::string& command, int) {
        // The fight ends with the third flee, so exactly three are expected: the worker repeats it
        // while the fight lasts and then stops.
        if (command == "/flee" && ++flees == 3)
            host.Fighting = false;
        return 1;
    };
    Start("#G");
    Advance(10000);
    const Strings runs = Runs();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "/get@0"), WorkerActions::kMaxRetries);
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "/flee@0"), 3);
    EXPECT_EQ(host.Entries("select:").front(), "11");
}

TEST_F(Worker, HealStopsAtItsLimits)
{
    Load(Lines({"[Setting]"}));
    struct Case {
        // Each row breaks just one limit, so its message can't come from another. Half of the
        // maximum already counts as too badly hurt: 50 of 100 is refused.
        int64_t eff, max, mp;
        const char* printed;
    } cases[] = {
        {50, 100, 100, "你已经受伤过重，只怕一运真气便有生命危险！\n"},
        {100, 100, 100, "你没有受伤。\n"},
        {80, 100, 49, "你的真气不够。\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printed);
        host.ClearLog();
        host.Ui([&] {
            host.PlayerState.EffHp = c.eff;
            host.PlayerState.MaxHp = c.max;
            host.PlayerState.Mp = c.mp;
        });
        Start("!Heal");
        Advance(600);
        EXPECT_TRUE(Sent().empty());
        EXPECT_EQ(Printed(), Strings{c.printed});
    }
}

TEST_F(Worker, BuyFromANpcAsManyAsTheGoldPays)
{
    Load(Lines({"[Setting]"}));
    host.Ui([&] {
        host.Carry(1, "金币", 100);
        host.Target = 5;
    });
    host.OnSend = [this](const std::string& line) {
        // Answers while the list line is being sent, so the goods are there when the worker looks
        // for them.
        if (line.rfind("list ", 0) == 0) {
            GoodsRecord g;
            g.GoodsId = 42;
            g.GoodsName = "回城卷轴";
            g.GoodsAmount = 10;
            g.Price = 30;
            host.Goods.push_back(g);
            ShopState = 2;
        }
    };
    Start("!buy 回城卷轴,5");
    Advance(10000);
    // Five are wanted and the shop has ten, but 100 gold at 30 each pays for three. The stub never
    // takes gold away, so the worker has to work out this limit itself.
    EXPECT_EQ(Sent(), (Strings{"list 5 0", "buy 5 42", "buy 5 42", "buy 5 42"}));
    EXPECT_EQ(Printed(), (Strings{"查找第1页商品...\n", "购买完毕。共购买回城卷轴3个。\n"}));
    EXPECT_FALSE(host.Buying);
}

TEST_F(Worker, BuyFromAShopThatClaimsEndlessPagesEndsWhenPagesComeEmpty)
{
    // Puts the globals back however the test ends, also when an ASSERT returns early. Otherwise
    // later tests would start with the huge row count.
    struct ShopReset {
        ~ShopReset()
        {
            ShopTotalRows = 0;
            ShopState = 0;
        }
    } reset;
    Load(Lines({"[Setting]"}));
    host.Ui([&] { host.Target = 5; });
    int pages = 0;
    host.OnSend = [&](const std::string& line) {
        if (line.rfind("list ", 0) != 0)
            return;
        // Two pages of goods, though the shop claims two thousand million rows.
        if (++pages <= 2) {
            GoodsRecord g;
            g.GoodsId = pages;
            g.GoodsName = "包子";
            host.Goods.push_back(g);
        }
        if (ShopTotalRows == 0)
            ShopTotalRows = 2000000000;
        ShopState = 2;
    };
    Start("!buy 回城卷轴,1");
    Advance(60000);
    // Both filled pages are read, then kMaxRetries empty ones in a row end the search, whatever
    // number of rows the shop claims.
    EXPECT_EQ(pages, 2 + WorkerActions::kMaxRetries);
    const Strings printed = Printed();
    ASSERT_FALSE(printed.empty());
    EXPECT_EQ(printed.back(), "购买回城卷轴失败。\n");
    EXPECT_FALSE(host.Buying);
}

TEST_F(Worker, ForRunsItsCommandsWithTheDelayBetween)
{
    Load(Lines({"[Setting]"}));
    Start("!for3,!a:!b", 100);
    // The first command runs at once and each further one after the delay. Three rounds of two
    // commands make the six runs below.
    EXPECT_EQ(Runs(), Strings{"!a@0"});
    Advance(100);
    EXPECT_EQ(Runs(), (Strings{"!a@0", "!b@0"}));
    Advance(1000);
    EXPECT_EQ(Runs().size(), 6u);
    EXPECT_EQ(Printed(), Strings{"!for循环完成。\n"});
}

TEST_F(Worker, ForForms)
{
    Load(Lines({"[Setting]"}));
    host.Variables["数组"] = "1,2,3";
    // The comma in this name is deliberate: a split at the first comma would cut the bracket
    // expression in two.
    host.Variables["两,个"] = "2";
    host.Variables["无限"] = "5";
    host.Unbounded = {"无限"};
    host.Interpret = [&](const std::string& command, int) {
        // "!if" answers 0 when its condition (here: x is 2) holds.
        if (command == "!if [两,个]==2,")
            return 0;
        // Reads the variable when it is called, so the loop must have stored the current element
        // in x before it runs the commands of a round.
        return command == "!if [x]==2," ? (host.Variables["x"] == "2" ? 0 : 1) : 1;
    };
    // In the row with the break, x is 1 at first, the condition fails and "!after" runs. With x at
    // 2 it holds, and the break ends the loop before "!after" and before the 3.
    struct Case {
        const char* command;
        Strings runs;
        Strings printed;
    } cases[] = {
        {"!for 3", {}, {"!for命令格式错误。\n"}},
        {"!for x 数组,!a", {}, {"!for命令格式错误。\n"}},
        {"!for 3,!a", {}, {"!for命令格式错误。\n"}}, // a blank makes it the array form
        {"!for0,!a", {}, {"!for循环完成。\n"}},
        {"!for-2,!a", {}, {"!for循环完成。\n"}},
        {"!for x in 没有,!a", {}, {"!for循环完成。\n"}},
        {"!for x in 数组,!show [x]", {"!show [x]@0", "!show [x]@0", "!show [x]@0"}, {"!for循环完成。\n"}},
        {"!for x in 数组,!if [x]==2,break:!after", {"!if [x]==2,@0", "!after@0", "!if [x]==2,@0"}, {"!for循环完成。\n"}},
        {"!for2,/kill:!a", {"/kill@0", "!a@0", "!a@0"}, {"!for循环完成。\n"}}, // fast loops send only at first
        // A comma inside a bracket expression splits neither the head nor a break.
        {"!for[两,个],!a", {"!a@0", "!a@0"}, {"!for循环完成。\n"}},
        {"!for3,!b:!if [两,个]==2,break:!c", {"!b@0", "!if [两,个]==2,@0"}, {"!for循环完成。\n"}},
        // A head or an array whose expansion a bound stopped runs nothing.
        {"!for[无限],!a", {}, {"【系统】变量展开超出限度，命令未执行：!for[无限],!a\n"}},
        {"!for x in 无限,!a", {}, {"【系统】变量展开超出限度，命令未执行：!for x in 无限,!a\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        host.ClearLog();
        Start(c.command);
        Advance(100);
        EXPECT_EQ(Runs(), c.runs);
        EXPECT_EQ(Printed(), c.printed);
    }
    // Left by the row with the break, which stopped at 2. The later rows never assign x, so a row
    // added after it that does would change this value.
    EXPECT_EQ(host.Variables["x"], "2");
}

TEST_F(Worker, ANewerTriggerEndsAForWithoutItsMessage)
{
    Load(Lines({"[Setting]", "TrigerShareNum=2", "[Share_1]", "msg=甲", "cmd=!for100,!a", "tmr=0", "[Share_2]", "msg=乙",
                "cmd=/b"}));
    host.Interpret = [&](const std::string& command, int delay) {
        // Starts the loop from inside the trigger's own command, which ties it to that trigger.
        // The 200 ms are the time between rounds.
        if (command.rfind("!for", 0) == 0)
            engine->StartWorker(command, 200);
        return 1;
    };
    Line("甲");
    // Share_1 has tmr=0, so the rounds fall at 0, 200 and 400 ms. The second trigger comes at 450,
    // before the round due at 600, which leaves three runs.
    Advance(450);
    Line("乙");
    Advance(5000);
    const Strings runs = Runs();
    EXPECT_EQ(std::count(runs.begin(), runs.end(), "!a@0"), 3);
    EXPECT_TRUE(Printed().empty());
}

} // namespace

}  // namespace pellor
