/*
 * Runs the game commands that take many timed steps, such as selling, buying or looping, on
 * threads of their own, one at a time per kind. Start recognises the command and settles its
 * pause, Launch claims the kind's busy_ flag and starts the thread, and Run picks the routine. The
 * routines reach the player, the lists and the script by handing lambdas to Ui, which copy out
 * what is needed. Between steps they pause with Sleep, and they return once it reports that the
 * engine is stopping.
 */
#include "pellor/automation/engine/WorkerActions.h"
#include "pellor/automation/expression/GbkScan.h"
#include "pellor/automation/expression/VariableExpander.h"

#include "pellor/patterns/MatchAtStart.h"
#include "pellor/patterns/SplitString.h"
#include "pellor/patterns/SubstitutePlaceholders.h"
#include "pellor/automation/engine/AutomationEngine.h"
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/PlayerCharacter.h"
#include "platform/profile/AsciiFold.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>

namespace pellor {
using namespace ::platform;

namespace {

// snprintf cuts a result longer than 159 characters and still terminates it. The values go in as
// long long, so a format may hold up to three %lld and no other conversion.
std::string Formatted(const char* format, long long a, long long b = 0, long long c = 0)
{
    char text[160];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

// A count of the command language: 32-bit, a value beyond saturating.
int32_t CountOf(std::string_view text)
{
    // strtoll stops at the first character that cannot belong to the number, so "100 sword,3"
    // gives 100 and "abc" gives 0.
    const long long v = std::strtoll(std::string(text).c_str(), nullptr, 10);
    return static_cast<int32_t>(std::clamp<long long>(v, INT32_MIN, INT32_MAX));
}

// An amount of 0 or less counts as 1, so such an object is still asked for as one piece.
int32_t ClampedCount(int64_t amount)
{
    return static_cast<int32_t>(std::clamp<int64_t>(amount, 1, INT32_MAX));
}

// An empty list matches nothing: with no Nosell entries, !sell holds back only the money.
bool AnyMatches(const std::string& text, const std::vector<std::string>& patterns)
{
    for (const std::string& p : patterns)
        if (RegexMatchAtStart(text, p))
            return true;
    return false;
}

// A copy of one carried object, filled within a Ui call. The worker keeps no reference, since the
// list can change between two calls.
struct Carried {
    int64_t id;
    std::string name;
    std::string display;
    int64_t amount;
};

} // namespace

WorkerActions::WorkerActions(AutomationEngine& engine) : engine_(engine) {}

// Waits for the workers, which use engine_ and busy_ up to their end. They leave early once
// engine_.Stopping() is true; before that a join lasts as long as the command itself.
WorkerActions::~WorkerActions()
{
    std::lock_guard lock(threadsMutex_);
    for (Worker& w : threads_)
        if (w.thread.joinable())
            w.thread.join();
}

// True means the command is one of these, even when Launch ignores it because its kind is running.
// !buy and !for pass on the character after the word, since BuyGoods and RunForLoop tell their
// forms apart by it.
bool WorkerActions::Start(const std::string& c, int delayMs)
{
    // A negative delay would be a pause of weeks as an unsigned count.
    const uint32_t delay = delayMs > 0 ? static_cast<uint32_t>(delayMs) : 0;
    // The delay can lengthen a command's own minimum but not shorten it: for !sell, 200 becomes
    // 700 and 1000 stays 1000. !for takes the delay as it is, 0 included.
    auto at = [&](uint32_t minimum) { return std::max(delay, minimum); };
    // substr throws when its start lies past the end. A bare "!Drop" has 5 characters and asks for
    // those from 6 on, so it gets an empty argument here.
    auto from = [&](std::size_t n) { return c.size() > n ? c.substr(n) : std::string(); };
    if (c == "!sell")
        Launch(kSell, {}, at(700));
    else if (c == "#G")
        Launch(kPickUp, {}, at(333));
    else if (c.compare(0, 4, "!buy") == 0)
        Launch(kBuy, from(4), at(700));
    else if (c == "!Heal")
        Launch(kHeal, {}, at(500));
    else if (c.size() > 6 && c.compare(0, 6, "!Give ") == 0)
        Launch(kGive, from(6), at(333));
    else if (c.compare(0, 5, "!Drop") == 0)
        Launch(kDrop, from(6), at(333));
    else if (c.size() >= 4 && AsciiFold::Equal(c.substr(0, 4), "!for"))
        Launch(kFor, from(4), delay);
    else
        return false;
    return true;
}

void WorkerActions::Launch(Kind kind, std::string argument, uint32_t interval)
{
    bool idle = false;
    if (!busy_[kind].compare_exchange_strong(idle, true))
        return; // one of this kind runs: ignored
    std::lock_guard lock(threadsMutex_);
    for (auto it = threads_.begin(); it != threads_.end();) {
        // Finished threads are joined here, so the list does not grow with each command. Erasing
        // one that is still joinable would terminate the program.
        if (it->done->load()) {
            it->thread.join();
            it = threads_.erase(it);
        } else {
            ++it;
        }
    }
    // Shared by the list entry and the thread, because the entry may move within the vector while
    // the thread runs.
    auto done = std::make_shared<std::atomic<bool>>(false);
    // Called before the thread exists, so the clock has heard of it before its first Sleep;
    // ThreadLeave is the thread's last step.
    engine_.Clock().ThreadEnter();
    threads_.push_back({std::thread([this, kind, argument = std::move(argument), interval, done] {
                            Run(kind, argument, interval);
                            // Freed before done is set, so a new command of this kind may start
                            // while the old entry is still listed; a later Launch then removes it.
                            busy_[kind] = false;
                            done->store(true);
                            engine_.Clock().ThreadLeave();
                        }),
                        done});
}

void WorkerActions::Run(Kind kind, const std::string& argument, uint32_t interval)
{
    switch (kind) {
    case kSell: SellAllItems(interval); break;
    case kPickUp: PickUpAndFlee(interval); break;
    case kBuy: BuyGoods(argument, interval); break;
    case kHeal: HealSelf(interval); break;
    case kGive: GiveOrDrop(argument, interval, true); break;
    case kDrop: GiveOrDrop(argument, interval, false); break;
    case kFor: RunForLoop(argument, interval); break;
    default: break;
    }
}

// The lambdas fill locals of the calling routine by reference, so the call has to be over when
// this returns. While the engine is stopping the lambda does not run and those locals keep their
// starting values.
bool WorkerActions::Ui(const std::function<void()>& call)
{
    return !engine_.Stopping() && engine_.Host().CallOnUi(call);
}

void WorkerActions::Print(const std::string& text)
{
    Ui([&] { engine_.Host().Print(text, false); });
}

void WorkerActions::PrintRaw(const std::string& text)
{
    Ui([&] { engine_.Host().Print(text, true); });
}

void WorkerActions::Send(const std::string& line)
{
    Ui([&] { engine_.Host().SendLine(line); });
}

int WorkerActions::Execute(const std::string& command)
{
    // Stays 1 when the call is not made, so RunForLoop does not take that for the 0 on which it
    // breaks off.
    int result = 1;
    Ui([&] { result = engine_.Host().ExecuteCommand(command, 0); });
    return result;
}

// False means the engine is stopping, and the routine must return without sending more.
bool WorkerActions::Sleep(int64_t ms)
{
    engine_.Clock().SleepFor(ms, [this] { return engine_.Stopping(); });
    return !engine_.Stopping();
}

// Takes the first object named 金币; without one, or while stopping, the result is 0.
int64_t WorkerActions::CarriedGold()
{
    int64_t gold = 0;
    Ui([&] {
        for (const GameObject& o : engine_.Host().Player().Objects)
            if (o.Name == "金币") {
                gold = o.Amount;
                return;
            }
    });
    return gold;
}

// ---- !sell ----

void WorkerActions::SellAllItems(uint32_t interval)
{
    const int64_t startGold = CarriedGold();
    int64_t lastGold = startGold;
    std::vector<std::string> keep;
    Ui([&] { keep = engine_.Script.Nosell; });
    // The carried object at an index, while the list still reaches it.
    auto objectAt = [&](std::size_t i, Carried& item) {
        bool there = false;
        Ui([&] {
            const auto& objects = engine_.Host().Player().Objects;
            if (i >= objects.size())
                return;
            const GameObject& o = objects[i];
            item = {o.Id, o.Name, o.GetDisplayName(false), o.Amount};
            there = true;
        });
        return there;
    };
    // Counts, by object id, the passes in which the gold changed although the object did not get
    // smaller.
    std::map<int64_t, int> unchanged;
    Carried item{};
    // objectAt also fails while the engine is stopping, which ends the loop just as the end of the
    // list does.
    for (std::size_t i = 0; objectAt(i, item);) {
        if (engine_.Stopping())
            return;
        // The keep patterns are matched from the start of the display name, while the money is
        // known by its plain name.
        const bool sell = item.name != "金币" && !AnyMatches(item.display, keep);
        Carried now{};
        // Also refreshes now as a side effect, so it has to run before now.amount is read, as the
        // order within answered ensures.
        auto stillThere = [&] { return objectAt(i, now) && now.id == item.id; };
        if (sell) {
            int64_t target = 0;
            Ui([&] { target = engine_.Host().TargetId(); });
            Send(Formatted("sell %lld %lld 0", target, item.id));
            if (!Sleep(interval))
                return;
            // A slow answer is waited for, for a while: the gold paid, or
            // the object gone or smaller.
            auto answered = [&] { return CarriedGold() != lastGold || !stillThere() || now.amount != item.amount; };
            // This wait comes on top of the interval and looks every 50 ms, up to kSellWaitMs.
            for (int64_t waited = 0; waited < kSellWaitMs && !answered(); waited += 50)
                if (!Sleep(50))
                    return;
        }
        const int64_t gold = CarriedGold();
        // Asked again after the wait: answered stops early at changed gold and may have left now
        // unfilled or stale.
        const bool same = stillThere();
        // Paid, or the object has left: what stands at this index now (the
        // next object, or the rest of a stack) is looked at next.
        bool stay = gold != lastGold || !same;
        // An object that stays without getting smaller is passed over after
        // a few tries.
        if (stay && same && now.amount >= item.amount && ++unchanged[item.id] >= kMaxRetries)
            stay = false;
        if (!stay)
            ++i;
        // Each pass compares with the gold of the pass before, so one payment does not hold the
        // loop at an index for good.
        lastGold = gold;
    }
    Print(Formatted("出售完毕。共获利%lld金币。\n", CarriedGold() - startGold));
}

// ---- #G ----

void WorkerActions::PickUpAndFlee(uint32_t interval)
{
    // Each pass searches the list anew, because picking up changes its rows. The tries are kept by
    // id, which still fits when an object moves to another row.
    std::map<int64_t, int> tries;
    for (;;) {
        int64_t id = 0;
        bool found = false;
        Ui([&] {
            ObjectListBox& list = engine_.Host().SideList();
            const int start = list.TeamInsertPos(-1);
            // An object that will not be picked up is passed over after a few tries.
            for (int row = list.FindAnyForward(engine_.Script.Wupin, start); row >= 0;
                 row = list.FindAnyForward(engine_.Script.Wupin, row + 1)) {
                const int64_t rowId = list.GetRowId(row);
                if (tries[rowId] < kMaxRetries) {
                    id = rowId;
                    found = true;
                    return;
                }
            }
        });
        if (!found || engine_.Stopping())
            break;
        ++tries[id];
        Ui([&] { engine_.Host().SelectTargetById(id); });
        Execute("/get");
        if (!Sleep(interval))
            return;
    }
    bool fighting = false;
    Ui([&] { fighting = engine_.Host().InFight(); });
    if (!fighting) {
        Print("你要拣什么。\n");
        return;
    }
    // Repeats /flee until InFight turns false; while the engine is stopping, Sleep ends it
    // instead.
    while (fighting) {
        Execute("/flee");
        if (!Sleep(interval))
            return;
        Ui([&] { fighting = engine_.Host().InFight(); });
    }
}

// ---- !buy ----

void WorkerActions::BuyGoods(const std::string& a, uint32_t interval)
{
    // The argument begins with a blank before a plain name or with '<' before a price limit. "<100
    // sword,3" gives the limit 100, the name sword and the count 3.
    if (a.size() < 2)
        return;
    // -1 marks a purchase without a price limit, which searches the shop page by page.
    int64_t limit = -1;
    int32_t count = 1;
    std::string rest;
    if (a[0] == '<') {
        // Goods are later tested with Price < limit, so "<=100" becomes 101. The sum is made in 64
        // bits because CountOf can return INT32_MAX.
        limit = a[1] == '=' ? int64_t(CountOf(std::string_view(a).substr(2))) + 1 : CountOf(std::string_view(a).substr(1));
        const std::size_t blank = a.find(' ');
        rest = blank == std::string::npos ? a : a.substr(blank + 1);
    } else {
        rest = a.substr(1);
    }
    std::string name = rest;
    const std::size_t comma = TextCodec::FindAscii(rest, ',');
    if (comma != std::string::npos) {
        name = rest.substr(0, comma);
        count = CountOf(std::string_view(rest).substr(comma + 1));
    }
    if (name.empty())
        return;
    if (count <= 0) {
        Print("购买" + name + "失败。\n");
        return;
    }

    int64_t seller = 0;
    std::vector<std::string> goodsList;
    // From here on each way out goes through finish; otherwise the goods list would stay filled
    // and the buy would still be marked as in progress.
    Ui([&] {
        seller = engine_.Host().TargetId();
        engine_.Host().ShopGoods().clear();
        engine_.Host().SetBuyInProgress(true);
        goodsList = engine_.Script.Goods;
    });
    ShopTotalRows = 0;
    std::string pattern = name;
    SubstitutePlaceholders(pattern, {}, {}, {}, true, false);
    // "sword" becomes "(sword)$" and, matched from the start, takes "sword" but not "swordfish".
    // The brackets make the $ apply to each alternative of a pattern like "a|b". "@@" is left
    // alone, as it selects the script's Goods list.
    if (!pattern.empty() && pattern.back() != '$' && pattern != "@@")
        pattern = "(" + pattern + ")$";
    auto matches = [&](const GoodsRecord& g) {
        return pattern == "@@" ? AnyMatches(g.GoodsName, goodsList) : RegexMatchAtStart(g.GoodsName, pattern);
    };
    // Waits up to 50 steps of 30 ms, 1.5 seconds, for ShopState to read 2. It gives true when the
    // time runs out as well, and the caller goes on with the goods that have come; false means
    // stopping.
    auto waitPage = [&] {
        for (int i = 0; i < 50 && ShopState.load() != 2; ++i)
            if (!Sleep(30))
                return false;
        return true;
    };
    auto sameSeller = [&] {
        int64_t now = 0;
        Ui([&] { now = engine_.Host().TargetId(); });
        return now == seller;
    };
    auto finish = [&] {
        Ui([&] {
            engine_.Host().ShopGoods().clear();
            engine_.Host().SetBuyInProgress(false);
        });
    };

    if (limit == -1) {
        int32_t page = 0;
        int32_t lastPage = 0;
        std::size_t rows = 0;
        int emptyPages = 0;
        for (;;) {
            // Set back before the request, so that a 2 left by the previous page does not end the
            // wait for this one.
            ShopState = 0;
            Send(Formatted("list %lld %lld", seller, page));
            Print(Formatted("查找第%lld页商品...\n", int64_t(page) + 1));
            if (!Sleep(interval) || !waitPage())
                return finish();
            bool found = false;
            GoodsRecord entry;
            std::size_t rowsNow = 0;
            Ui([&] {
                const auto& goods = engine_.Host().ShopGoods();
                rowsNow = goods.size();
                for (const GoodsRecord& g : goods)
                    if (matches(g)) {
                        entry = g;
                        found = true;
                        return;
                    }
            });
            // Pages count from 0, so 25 rows give a last page of 2. The total is read again for as
            // long as this is 0.
            if (lastPage == 0)
                lastPage = ShopTotalRows.load() / 10;
            // A shop that claims more pages than it sends is given up after
            // a few pages in a row that bring no goods.
            emptyPages = rowsNow > rows ? 0 : emptyPages + 1;
            // The list is not emptied between pages here, so a page that brings goods shows as a
            // higher row count.
            rows = rowsNow;
            if (!found) {
                ++page;
                if (page > lastPage || !sameSeller() || emptyPages >= kMaxRetries) {
                    Print("购买" + name + "失败。\n");
                    return finish();
                }
                continue;
            }
            uint64_t n = static_cast<uint64_t>(count);
            // With 250 gold, a price of 100, 10 in stock and 5 wanted, n becomes 2. Without a
            // positive price there is nothing to divide by, and the wanted count stands.
            if (entry.Price > 0) {
                const int64_t gold = CarriedGold();
                const uint64_t affordable = gold > 0 ? static_cast<uint64_t>(gold / entry.Price) : 0;
                const uint64_t amount = entry.GoodsAmount > 0 ? static_cast<uint64_t>(entry.GoodsAmount) : 0;
                n = std::min({affordable, n, amount});
            }
            uint32_t sent = 0;
            // One line buys one piece. The target is checked before each, so turning to someone
            // else ends the purchase with what was sent so far.
            for (uint64_t i = 0; i < n && sameSeller(); ++i) {
                Send(Formatted("buy %lld %lld", seller, entry.GoodsId));
                ++sent;
                if (!Sleep(interval))
                    return finish();
            }
            Print("购买完毕。共购买" + name + Formatted("%lld个。\n", sent));
            return finish();
        }
    }

    Print(Formatted("购买价格小于%lld金币的", limit) + name + "...\n");
    Print("对方拥有的商品有:\n");
    Execute("/listgoods");
    if (!Sleep(interval))
        return finish();
    uint32_t bought = 0;
    // count is at least 1 here, so the cast keeps its value. Each pass picks one entry and buys
    // one piece of it.
    while (bought < static_cast<uint32_t>(count)) {
        if (!waitPage())
            return finish();
        bool found = false;
        GoodsRecord entry;
        Ui([&] {
            auto& goods = engine_.Host().ShopGoods();
            // Takes the first match below the limit, which need not be the cheapest.
            for (auto it = goods.begin(); it != goods.end(); ++it)
                if (matches(*it) && it->Price < limit) {
                    entry = *it;
                    found = true;
                    return;
                }
        });
        if (!found)
            break;
        if (CarriedGold() < entry.Price) {
            Print("你很想买" + name + "，可是摸摸口袋，只好脸红的离开了。\n");
            break;
        }
        Send(Formatted("buy %lld %lld", seller, entry.GoodsId));
        ++bought;
        // The bought entry leaves the list, so the next pass goes on to another one. It is looked
        // up again by id and price, because the list may have changed since the copy was made.
        Ui([&] {
            auto& goods = engine_.Host().ShopGoods();
            for (auto it = goods.begin(); it != goods.end(); ++it)
                if (it->GoodsId == entry.GoodsId && it->Price == entry.Price) {
                    goods.erase(it);
                    return;
                }
        });
        if (!Sleep(interval))
            return finish();
    }
    if (bought > 0)
        Print("购买完毕。共购买" + name + Formatted("%lld个。\n", bought));
    else
        Print("购买" + name + "失败。\n");
    finish();
}

// ---- !Heal ----

void WorkerActions::HealSelf(uint32_t interval)
{
    int64_t eff = 0, max = 0, mp = 0, own = 0;
    auto read = [&] {
        Ui([&] {
            PlayerCharacter& p = engine_.Host().Player();
            eff = p.EffHp;
            max = p.MaxHp;
            mp = p.Mp;
            own = p.Id;
        });
    };
    read();
    const char* const kTooHurt = "你已经受伤过重，只怕一运真气便有生命危险！\n";
    // The division drops the remainder: with a MaxHp of 101, an EffHp of 50 is refused and 51 goes
    // on. The zeros left by a read that did not run are refused too.
    if (!(eff > max / 2)) {
        Print(kTooHurt);
        return;
    }
    for (;;) {
        // Tested before Mp, so a healed player is told so even when the last cast used up the Mp.
        if (eff >= max) {
            Print("你没有受伤。\n");
            return;
        }
        if (mp < 50) {
            Print("你的真气不够。\n");
            return;
        }
        Send(Formatted("cast %lld force heal", own));
        if (!Sleep(interval))
            return;
        read();
        if (!(eff > max / 2)) {
            Print(kTooHurt);
            return;
        }
    }
}

// ---- !Give and !Drop ----

void WorkerActions::GiveOrDrop(const std::string& a, uint32_t interval, bool give)
{
    std::string name = a;
    int32_t wanted = 1;
    const std::size_t comma = TextCodec::FindAscii(a, ',');
    if (comma != std::string::npos) {
        name = a.substr(0, comma);
        const std::string n = AsciiFold::Lower(a.substr(comma + 1));
        // "sword,all" gives -1, which stands for everything. "sword,x" gives 0 and is refused
        // below.
        wanted = n == "all" ? -1 : CountOf(n);
    }
    if (name.empty())
        return;
    const std::string word = give ? "Give" : "Drop";
    const std::string none = word + "完成。没有发现物品。\n";
    if (wanted == 0 || wanted < -1) {
        Print("!" + word + "的数量必须大于0。\n");
        return;
    }
    int64_t target = 0;
    Ui([&] { target = engine_.Host().TargetId(); });
    // Only !Give needs a target; !Drop puts whatever TargetId returned into its line, 0 included.
    if (give && target == 0) {
        Print("你应该先指定一个目标。。\n");
        return;
    }
    auto line = [&](int64_t object, int64_t count) {
        return give ? Formatted("give %lld to %lld %lld", object, target, count)
                    : Formatted("drop %lld 12 12 to %lld %lld", object, target, count);
    };
    // A name that begins with a digit is a position counted from the end of the list: of 5
    // objects, 1 is index 4 and 5 is index 0.
    if (name[0] >= '0' && name[0] <= '9') {
        const int32_t k = CountOf(name);
        bool found = false;
        Carried item{};
        Ui([&] {
            const auto& objects = engine_.Host().Player().Objects;
            const int64_t c = static_cast<int64_t>(objects.size());
            if (k < 1 || k > c)
                return;
            const GameObject& o = objects[static_cast<std::size_t>(c - k)];
            item = {o.Id, o.Name, o.GetDisplayName(false), o.Amount};
            found = true;
        });
        if (!found) {
            if (give)
                Print(none);
            return;
        }
        const int32_t count = wanted == -1 ? ClampedCount(item.amount) : wanted;
        Send(line(item.id, count));
        Print(word + "完成。成功" + word + "物品“" + name + Formatted("”%lld个。\n", count));
        return;
    }
    int64_t given = 0;
    int64_t previous = 0;
    std::size_t i = 0;
    std::map<int64_t, int> tries;
    for (;;) {
        bool more = false, skip = false;
        Carried item{};
        // The end of the list, a changed target and a call that did not run all leave more false,
        // which ends the loop.
        Ui([&] {
            const auto& objects = engine_.Host().Player().Objects;
            if (objects.empty() || i >= objects.size() || engine_.Host().TargetId() != target)
                return;
            more = true;
            const GameObject& o = objects[i];
            item = {o.Id, o.Name, o.GetDisplayName(false), o.Amount};
        });
        if (!more || engine_.Stopping())
            break;
        // !Give sends one line per object: if the same one stands at i in the next pass, it is
        // passed over. !Drop lacks this test and tries an object up to kMaxRetries times.
        if (give && item.id == previous)
            skip = true;
        if (give)
            previous = item.id;
        // An object that stays after a few lines is passed over.
        if (!skip && (item.display.find(name) == std::string::npos || tries[item.id] >= kMaxRetries))
            skip = true;
        if (skip) {
            // The index moves only past skipped objects; after a line was sent, the same index is
            // looked at again, since the next object may have taken the place.
            ++i;
            continue;
        }
        ++tries[item.id];
        int64_t m = item.amount < 2 ? 1 : ClampedCount(item.amount);
        // Caps the line at what is still wanted: for 5 out of stacks of 3 and 4, the lines ask for
        // 3 and then 2.
        if (wanted != -1)
            m = std::min<int64_t>(m, wanted - given);
        Send(line(item.id, m));
        given += m;
        if (wanted != -1 && given >= wanted)
            break;
        if (!Sleep(interval))
            return;
    }
    if (given > 0)
        Print(word + "完成。成功" + word + "物品“" + name + Formatted("”%lld个。\n", given));
    else
        Print(none);
}

// ---- !for ----

void WorkerActions::RunForLoop(const std::string& t, uint32_t delay)
{
    // A bracket expression in the head may hold its own commas.
    const std::size_t comma = GbkScan::FirstCommaOutsideBrackets(t);
    const char* const kBadForm = "!for命令格式错误。\n";
    if (comma == std::string::npos) {
        Print(kBadForm);
        return;
    }
    // Half an expansion is no command: the loop runs nothing.
    bool complete = true;
    // complete is shared by both expansions and has to be tested after each. The refusal is
    // printed here, so the caller only returns.
    const auto expand = [&](const std::string& text) {
        std::string expanded;
        Ui([&] { expanded = engine_.Host().ExpandVariables(text, false, &complete); });
        if (!complete)
            Print(VariableExpander::RefusedLine("!for" + t));
        return expanded;
    };
    const std::string head = expand(t.substr(0, comma));
    if (!complete)
        return;
    // The body is not expanded here; its commands go to the host as written.
    const std::string body = t.substr(comma + 1);
    std::string variable;
    std::vector<std::string> elements;
    std::size_t passes = 0;
    // A blank right after !for marks the array form: " i in list,a:b" runs a and b once for each
    // element of list. "5,a:b" runs them 5 times.
    const bool arrayForm = !t.empty() && t[0] == ' ';
    if (arrayForm) {
        const std::size_t in = head.find(" in ");
        if (in == std::string::npos) {
            Print(kBadForm);
            return;
        }
        // In " i in list" the text " in " stands at 2, so the name is the one character from 1. An
        // empty name is let through, and the passes then set no variable.
        variable = in > 1 ? head.substr(1, in - 1) : std::string();
        const std::string expression = head.substr(in + 4);
        const std::string value = expression.empty() ? std::string() : expand("[" + expression + "]");
        if (!complete)
            return;
        SplitString(value, elements, ',');
        passes = elements.size();
    } else {
        // A head that is no number, 0 or negative gives no passes.
        const int32_t n = CountOf(head);
        passes = n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    // Any trigger fired since the start ends the loop, also one that has
    // completed by the time the loop looks.
    const uint64_t start = engine_.Firings();
    // Asked before each pass and each command, so a command already under way is still finished.
    auto replaced = [&] { return engine_.Firings() != start || engine_.Stopping(); };
    std::vector<std::string> commands;
    SplitString(body, commands, ':');
    bool debug = false;
    // Read once, so switching DebugEcho during the loop does not affect it.
    Ui([&] { debug = engine_.DebugEcho; });
    bool broken = false;
    for (std::size_t r = 0; r < passes; ++r) {
        if (replaced())
            return;
        if (arrayForm && !variable.empty()) {
            if (debug)
                PrintRaw("!for设置变量:" + variable + "=" + elements[r] + "\n");
            Ui([&] { engine_.Host().SetVariable(variable, elements[r]); });
        }
        for (const std::string& command : commands) {
            if (replaced())
                return;
            if (debug)
                PrintRaw("!for发送命令:" + command + "\n");
            if (command.empty())
                continue;
            // At short delays, commands starting with '/' run only in the first passes: with a
            // delay of 100 in passes 0 to 20, as 5 * 21 exceeds 100, and with 0 in pass 0 alone. A
            // skipped command does not pause either.
            if (delay < 333 && command[0] == '/' && uint64_t(5) * r > delay)
                continue;
            const std::size_t bc = GbkScan::FirstCommaOutsideBrackets(command);
            // "!if>x,break" is handled here: without the word, and with a blank for '>', it goes
            // to Execute as "!if x,". A result of 0 ends the whole loop.
            if (command.compare(0, 3, "!if") == 0 && bc != std::string::npos && command.substr(bc + 1) == "break") {
                std::string condition = command;
                for (std::size_t at = condition.find("break"); at != std::string::npos; at = condition.find("break"))
                    condition.erase(at, 5);
                if (condition.size() > 3 && condition[3] == '>')
                    condition[3] = ' ';
                if (Execute(condition) == 0) {
                    broken = true;
                    break;
                }
                if (delay != 0 && !Sleep(delay))
                    return;
                continue;
            }
            // A 0 from an ordinary command ends just this pass; the next one starts again with the
            // first command.
            if (Execute(command) == 0)
                break;
            if (delay != 0 && !Sleep(delay))
                return;
        }
        if (broken)
            break;
    }
    // Also printed after a break or when there were no passes, but not when a trigger fired
    // meanwhile.
    if (!replaced())
        Print("!for循环完成。\n");
}

}  // namespace pellor
