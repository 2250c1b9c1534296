/*
 * Covers record kinds between 19 and 38: chat, emotes, fights, exits, friends, shops, menus,
 * spells, user pages and tables. The fixture puts player 100 into room 1 next to character 5 and
 * clears the logs; the tests then feed records and compare hook calls, printed texts, sent lines
 * and stored state. Menus and tables arrive in runs, where several records build up one result and
 * the hook fires on the closing record, so the order of the Feed calls matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kestrin/session/model/Character.h"
#include "kestrin/session/game/tests/RecordingSession.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"

namespace kestrin {

using Calls = std::vector<std::string>;
using Lines = std::vector<std::string>;

namespace {

class KindsFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        player = s.EnterInn();
        s.Introduce(5, 1, false);
        s.Forget();
    }
    RecordingSession s;
    Character* player = nullptr;
};

}  // namespace

TEST_F(KindsFixture, TextsGoToTheirHooks)
{
    // Kinds 19 and 29 end in the same hook. Kind 30 is printed without a hook, and B=1 keeps it
    // from being printed. Kind 31 does both: the hook gets the bare parts and the printer a
    // composed line.
    s.Feed("&C=19&M=one");
    s.Feed("&C=29&F=look&M=two");
    s.Feed("&C=30&M=three");
    s.Feed("&C=30&B=1&M=hidden");
    s.Feed("&C=31&i=kr&n=客人&M=你好");
    EXPECT_EQ(s.calls, (Calls{"RouteText(one)", "RouteText(two)", "Tell(kr,客人,你好)"}));
    EXPECT_EQ(s.printed, (Lines{"three", "$HIG【私聊】客人(kr)告诉你：你好$COM"}));

    s.Forget();
    // With 510 bytes of message the prefix already takes the line past the limit of 511, so the
    // end of the message and the closing $COM are lost.
    s.Feed("&C=31&i=kr&n=x&M=" + std::string(510, 'a'));
    ASSERT_EQ(s.printed.size(), 1u);
    EXPECT_EQ(s.printed[0].size(), 511u);  // cut, also through its colour code
}

TEST_F(KindsFixture, EmotesKeepOneEntryPerVerb)
{
    // Four records give three calls and two entries: bow is kept once, and the empty verb adds no
    // entry.
    s.Feed("&C=21&e=bow");
    s.Feed("&C=21&e=bow");
    s.Feed("&C=21&e=");
    s.Feed("&C=21&e=wave");
    EXPECT_EQ(s.calls, (Calls{"EmoteListChanged()", "EmoteListChanged()", "EmoteListChanged()"}));
    EXPECT_EQ(s.EmoteList().size(), 2u);
    // The list lasts as long as the connection and is emptied with it.
    s.Disconnect();
    EXPECT_TRUE(s.EmoteList().empty());
}

TEST_F(KindsFixture, FightActions)
{
    struct Case {
        int32_t attacker, victim, damage;
        // Derived from the damage: -1 gives 1, -2 gives 2, and zero or more gives 0.
        int32_t hitKind;
        // The player's hp after the record. Damage comes off when the player is the victim and the
        // number is positive, 100 - 30 = 70; the negative codes must not be subtracted, or the hp
        // would rise.
        int32_t playerHp;
    };
    const Case cases[] = {
        {5, 100, 30, 0, 70}, {5, 100, -1, 1, 100}, {5, 100, -2, 2, 100}, {100, 5, 30, 0, 100}, {5, 100, 0, 0, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attacker << " hits " << c.victim << " for " << c.damage);
        // Set anew for each case, since the 30 points lost in the first one would otherwise carry
        // over into the next.
        player->SetInt("hp", 100);
        s.Forget();
        s.Feed("&C=22&A=" + std::to_string(c.attacker) + "&V=" + std::to_string(c.victim) + "&D=" +
               std::to_string(c.damage) + "&S=2&ap=9&T=sword&M=hit");
        EXPECT_EQ(s.calls, (Calls{"FightAction(#" + std::to_string(c.attacker) + ",#" + std::to_string(c.victim) +
                                  "," + std::to_string(c.damage) + "," + std::to_string(c.hitKind) + ",hit,sword)"}));
        EXPECT_EQ(player->GetInt("hp"), c.playerHp);
        // The two values go to different sides: S=2 becomes the victim's status and ap=9 belongs
        // to the attacker.
        EXPECT_EQ(s.FindObject(c.victim)->GetInt("status"), 2);
        EXPECT_EQ(s.FindObject(c.attacker)->GetInt("ap"), 9);
    }
    s.Forget();
    // One unknown side is enough to drop the whole record.
    s.Feed("&C=22&A=5&V=404&D=3");
    EXPECT_TRUE(s.calls.empty());
}

TEST_F(KindsFixture, ExitsOfTheCurrentRoomOnly)
{
    // R has to match the current room, which is 1 here; another room or a missing R is ignored.
    // The west exit brings no N and so takes its direction as its name.
    s.Feed("&C=24&R=1&D=east&N=东门&A=e");
    s.Feed("&C=24&R=1&D=west&A=w");
    s.Feed("&C=24&R=2&D=far");
    s.Feed("&C=24&D=none");
    EXPECT_EQ(s.calls, (Calls{"ExitsChanged(east)", "ExitsChanged(west)"}));
    EXPECT_EQ(s.CurrentRoom().FindExit("east"), "东门");
    EXPECT_EQ(s.CurrentRoom().FindExit("west"), "west");
    EXPECT_EQ(s.CurrentRoom().Exits().size(), 2u);

    RecordingSession fresh;  // a room 0 takes no exits either
    // This session has not entered a room, so a plain comparison of ids would accept R=0. The
    // record must be refused all the same.
    fresh.Feed("&C=24&R=0&D=east");
    EXPECT_TRUE(fresh.CurrentRoom().Exits().empty());
}

TEST_F(KindsFixture, FriendsAddedAndRemoved)
{
    // The first two records both ask for user 300, as nothing has described it yet. After the
    // kind-34 record the last one has no reason to ask, which leaves two requests. The id enters
    // the list once.
    s.Feed("&C=25&U=300&O=1");
    s.Feed("&C=25&U=300&O=1");
    s.Feed("&C=34&U=300&N=Li&I=li");
    s.Feed("&C=25&U=300&O=1");
    EXPECT_EQ(s.FriendIds(), (std::vector<int32_t>{100, 300}));
    EXPECT_EQ(s.Sent(), (Lines{"100 downloaduser 300", "100 downloaduser 300"}));
    EXPECT_EQ(s.FindObject(300)->GetInt("is_friend"), 1);
    s.Forget();
    s.Feed("&C=25&U=300&O=0");
    // Removing someone unknown is still reported, with null in place of the object.
    s.Feed("&C=25&U=404&O=0");
    EXPECT_EQ(s.calls, (Calls{"FriendChanged(#300,0)", "FriendChanged(null,0)"}));
    EXPECT_TRUE(s.FindObject(300)->props.IsMissing("is_friend"));
    EXPECT_EQ(s.FriendIds(), (std::vector<int32_t>{100}));
}

TEST_F(KindsFixture, GoodsList)
{
    // The walk starts at index B and needs an id at each step, so n2 without a g2 adds nothing.
    s.Feed("&C=26&P=4&B=0&g0=11&n0=刀&b0=x&a0=3&g1=12&n1=剑&a1=1&n2=none");
    ASSERT_EQ(s.GoodsList().size(), 2u);
    EXPECT_EQ(s.TradeCode(), 4);
    EXPECT_EQ(s.GoodsList()[0]->id, 11);
    EXPECT_EQ(s.GoodsList()[0]->name, "刀");
    EXPECT_EQ(s.GoodsList()[0]->text, "x");
    EXPECT_EQ(s.GoodsList()[1]->amount, 1);
    // Starting at index 2 skips g0=9, and the new list replaces the old one, which leaves 5 alone.
    s.Feed("&C=26&B=2&g2=5&g0=9");
    ASSERT_EQ(s.GoodsList().size(), 1u);
    EXPECT_EQ(s.GoodsList()[0]->id, 5);
    // A zero id ends the walk at once, so g1=12 is not read and the list ends up empty.
    s.Feed("&C=26&B=0&g0=0&g1=12");
    EXPECT_TRUE(s.GoodsList().empty());
    EXPECT_EQ(s.calls, (Calls{"GoodsListChanged()", "GoodsListChanged()", "GoodsListChanged()"}));
}

TEST_F(KindsFixture, TalkMenuRun)
{
    s.SelectObject(5);
    s.Feed("&C=27&N=5&b=1&s=ask&c=ask job");
    // A command containing a $ is kept as it stands, while a plain one gets talk and the target id
    // in front: ask job becomes talk 5 ask job. The one starting with $9 gets data 0, the others
    // here that have a command get 1.
    s.Feed("&C=27&N=5&s=give&c=$9give $1");
    s.Feed("&C=27&N=5&s=tmpl&c=$1 x");
    s.Feed("&C=27&N=5&s=close&m=note&n=read");
    EXPECT_TRUE(s.calls.empty());
    s.Feed("&C=27&N=5&e=1");
    EXPECT_EQ(s.calls, (Calls{"ShowMenu(1)"}));
    const CommandMenu::Level* level = s.Menu().CurrentEntries();
    ASSERT_NE(level, nullptr);
    ASSERT_EQ(level->entries.size(), 4u);
    EXPECT_EQ(level->entries[0].label, "1，ask");
    EXPECT_EQ(level->entries[0].command, "talk 5 ask job");
    EXPECT_EQ(level->entries[0].data, 1);
    EXPECT_EQ(level->entries[1].label, "2，give");
    EXPECT_EQ(level->entries[1].command, "$9give $1");
    EXPECT_EQ(level->entries[1].data, 0);
    EXPECT_EQ(level->entries[2].command, "$1 x");
    EXPECT_EQ(level->entries[2].data, 1);
    EXPECT_EQ(level->entries[3].label, "4，close");
    // Without a c the command stays empty and gets no talk prefix. The m and n of that record
    // become an extra instead of an entry.
    EXPECT_EQ(level->entries[3].command, "");
    std::string text, command;
    ASSERT_TRUE(s.Menu().NextExtra(&text, &command));
    EXPECT_EQ(text, "note");
    EXPECT_EQ(command, "read");

    // Not the selection: the room stands in; numbering starts again.
    s.SelectObject(0);
    s.Feed("&C=27&N=5&s=ask&c=hi&e=1");
    level = s.Menu().CurrentEntries();
    ASSERT_EQ(level->entries.size(), 1u);
    EXPECT_EQ(level->entries[0].label, "1，ask");
    EXPECT_EQ(level->entries[0].command, "talk 1 hi");

    // Over-long texts are cut.
    s.Feed("&C=27&N=5&s=" + std::string(511, 'a') + "&e=1");
    EXPECT_EQ(s.Menu().CurrentEntries()->entries[0].label, "1，" + std::string(511, 'a'));
}

TEST_F(KindsFixture, SpellOfASkill)
{
    // M serves twice, as the text key 12 and as the number in value2. The sword skill was not
    // known before, so the record creates its entry, and does so silently, with no hook and no
    // download request.
    s.Feed("&C=28&S=sword&M=12&N=Flash&F=1&R=30&A=40&V=2&T=1");
    const Skill& skill = *s.Skills().at("sword");
    const SkillSpell* spell = skill.FindSpell("12");
    ASSERT_NE(spell, nullptr);
    EXPECT_EQ(spell->name, "Flash");
    EXPECT_EQ(spell->value1, 1);
    EXPECT_EQ(spell->value2, 12);
    EXPECT_EQ(spell->value3, 30);
    EXPECT_EQ(spell->value4, 40);
    EXPECT_EQ(spell->value5, 2);
    EXPECT_EQ(spell->value6, 1);
    EXPECT_TRUE(s.calls.empty());
    EXPECT_TRUE(s.Sent().empty());
}

TEST_F(KindsFixture, MapAreaMagicAndPlainValues)
{
    s.Feed("&C=32&T=5&bx=1&by=2&ex=3&ey=4&ac=5");
    // The two kinds treat an unknown object differently: a map area for 404 is dropped, while a
    // magic effect on 404 is still reported with null as its target.
    s.Feed("&C=32&T=404&bx=1");
    s.Feed("&C=35&me=5&tar=404&ani=7&cas=2");
    s.Feed("&C=36&c=1&l=2&p=3");
    // Co and C are different keys, so the repeated C=38 does not touch the 9.
    s.Feed("&C=38&Co=9&C=38");
    EXPECT_EQ(s.calls, (Calls{"MapArea(#5,1,2,3,4,5)", "MagicEffect(#5,null,7,2)", "Kind36(1,2,3)", "Kind38(9)"}));
    EXPECT_EQ(s.FindObject(5)->GetInt("map/ac"), 5);
}

TEST_F(KindsFixture, UserIdPageAndUserRecords)
{
    std::string page = "&C=33&n=57";
    // A page holds at most 20 ids, so of these 25 the last one kept is 219 at index 19, and 220 is
    // not even registered. The total of 57 comes from n and is independent of that.
    for (int k = 0; k < 25; ++k)
        page += "&i" + std::to_string(k) + "=" + std::to_string(200 + k);
    s.Feed("&C=34&U=201&N=x&I=x");  // not registered yet: nothing
    s.Feed(page);
    EXPECT_EQ(s.WhoPage().count, 20);
    EXPECT_EQ(s.WhoPage().total, 57);
    EXPECT_EQ(s.WhoPage().ids[19], 219);
    EXPECT_EQ(s.FindObject(220), nullptr);
    const Lines sent = s.Sent();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].substr(0, 40), "0 downloaduser 200\t0 downloaduser 201\t0 ");

    s.Forget();
    s.Feed("&C=34&U=201&N=Li&I=li&t=hero&r=3");
    WorldObject* user = s.FindObject(201);
    EXPECT_EQ(user->GetString("id"), "li");
    EXPECT_EQ(user->GetString("name"), "Li");
    EXPECT_EQ(user->GetString("rank"), "3");
    EXPECT_EQ(user->GetInt("is_user"), 1);
    s.Feed("&C=34&U=201&N=Other&I=other");
    EXPECT_EQ(user->GetString("id"), "li");  // only the placeholder is replaced
    // The two keys part here: id keeps the first real value, while user_id takes the one from the
    // latest record.
    EXPECT_EQ(user->GetString("user_id"), "other");

    // Known users are not asked for again; a zero id ends the page.
    s.Feed("&C=33&n=3&i0=201&i1=202&i2=0&i3=203");
    EXPECT_EQ(s.WhoPage().count, 2);
    // User 202 was registered by the first page but never described, so it is asked for again.
    // User 203 stands behind the zero and is not.
    EXPECT_EQ(s.Sent(), (Lines{"0 downloaduser 202"}));
    EXPECT_EQ(s.calls, (Calls{"UserRecord(#201)", "UserRecord(#201)", "UserListChanged()"}));
}

TEST_F(KindsFixture, TablePagesRun)
{
    // Each record adds one row. st=1 opens a table, 0 continues it, and 2 closes it and fires the
    // hook.
    s.Feed("&C=37&st=1&P=2&R=23&T=vendor&a=x&b=y");
    s.Feed("&C=37&st=0&a=z");
    EXPECT_TRUE(s.calls.empty());
    s.Feed("&C=37&st=2&a=w");
    EXPECT_EQ(s.calls, (Calls{"TableChanged()"}));
    const ValueTree& table = s.TableTree();
    EXPECT_EQ(table.GetString("table"), "vendor");
    EXPECT_EQ(table.GetInt("page"), 2);
    EXPECT_EQ(table.GetInt("total"), 23);
    EXPECT_EQ(table.Children().size(), 3u);
    // Row numbers are padded to three characters, so row 0 is found under two spaces and a 0. P is
    // kept in the row as well as in page, while T and st are left out.
    EXPECT_EQ(table.GetString("  0/a"), "x");
    EXPECT_EQ(table.GetString("  0/P"), "2");
    EXPECT_TRUE(table.IsMissing("  0/T"));
    EXPECT_TRUE(table.IsMissing("  0/st"));
    EXPECT_EQ(table.GetString("  2/a"), "w");

    s.Forget();
    // st=3 is a complete table in one record: it empties the old rows and fires the hook at once.
    s.Feed("&C=37&st=3&T=list&a=only");
    EXPECT_EQ(s.calls, (Calls{"TableChanged()"}));
    EXPECT_EQ(table.Children().size(), 1u);
    // A missing st counts as a continuation, so the row is added without another call.
    s.Feed("&C=37&a=more");
    EXPECT_EQ(s.calls.size(), 1u);
    EXPECT_EQ(table.GetString("  1/a"), "more");
}

}  // namespace kestrin
