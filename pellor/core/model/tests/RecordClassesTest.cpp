/*
 * Pins how each record class turns one server text into fields. A test builds the text with
 * MakeRecord, which parses the kind, passes the result to a record's constructor and compares the
 * public fields; texts of a kind the class does not read should leave the defaults. Other tests
 * fix what copying, assignment and merging carry over and how a record is laid out for display.
 * Goods records also write ShopTotalRows and ShopState, which outlive them, so those tests run
 * under a fixture that zeroes both.
 */
#include "pellor/core/model/ExitRecord.h"
#include "pellor/core/model/FightRecord.h"
#include "pellor/core/model/GoodsRecord.h"
#include "pellor/core/model/SkillRecord.h"
#include "pellor/core/model/SpellRecord.h"
#include "pellor/core/model/StatusRecord.h"
#include "pellor/core/model/TalkItemRecord.h"
#include "pellor/core/model/tests/TestRecords.h"
#include "pellor/core/model/UserRecord.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace pellor {

namespace {

// Holds no &C= so that a test can put different kinds in front of the same keys. A is 2^32 + 5 and
// m is 9000000000, so a 32-bit read of either would miss the expected value. M beside m shows that
// key matching must respect case.
const char* const kFightKeys = "&A=4294967301&V=-7&S=3&D=120&ap=55&m=9000000000&T=砍&M=msg";

TEST(FightRecordTest, ReadsEveryKeyOfKind22Only)
{
    const FightRecord f(MakeRecord(std::string("&C=22") + kFightKeys));
    EXPECT_EQ(f.Kind, 22);
    EXPECT_EQ(f.ActorId, 4294967301LL);
    EXPECT_EQ(f.VictimId, -7);
    EXPECT_EQ(f.VictimStatus, 3);
    EXPECT_EQ(f.Damage, 120);
    EXPECT_EQ(f.ActorAp, 55);
    EXPECT_EQ(f.ActorMp, 9000000000LL);
    EXPECT_EQ(f.FightText, "砍");
    EXPECT_EQ(f.Message, "msg");

    // The same keys under kind 23: kind and text are still taken over, while every fight field
    // must stay zero or empty.
    const std::string other = std::string("&C=23") + kFightKeys;
    const FightRecord g(MakeRecord(other));
    EXPECT_EQ(g.Kind, 23);
    EXPECT_EQ(g.Text, other);
    EXPECT_EQ(g.ActorId, 0);
    EXPECT_EQ(g.VictimId, 0);
    EXPECT_EQ(g.Damage, 0);
    EXPECT_EQ(g.ActorAp, 0);
    EXPECT_EQ(g.VictimStatus, 0);
    EXPECT_EQ(g.ActorMp, 0);
    EXPECT_TRUE(g.FightText.empty());
    EXPECT_TRUE(g.Message.empty());
}

TEST(ExitRecordTest, ReadsKind24Only)
{
    // 8589934592 is 2^33, whose low 32 bits are all zero, so a room id cut to 32 bits would read
    // 0.
    const ExitRecord e(MakeRecord("&C=24&D=north&R=8589934592"));
    EXPECT_EQ(e.ExitText, "north");
    EXPECT_EQ(e.RoomId, 8589934592LL);

    const ExitRecord other(MakeRecord("&C=25&D=north&R=3"));
    EXPECT_EQ(other.Kind, 25);
    EXPECT_TRUE(other.ExitText.empty());
    EXPECT_EQ(other.RoomId, 0);
}

TEST(UserRecordTest, ReadsTheUserWhateverTheKindAndAssignsOnlyTheUser)
{
    UserRecord u;
    u.SetText("&C=34&U=6000000000&N=张三&I=zhang");
    // The user fields are filled by SetText itself, yet Kind stays 0 although the text says 34.
    // Code holding a UserRecord filled this way cannot tell the kind from this field.
    EXPECT_EQ(u.Kind, 0);
    EXPECT_EQ(u.UserId, 6000000000LL);
    EXPECT_EQ(u.UserName, "张三");
    EXPECT_EQ(u.UserIdText, "zhang");

    UserRecord target(MakeRecord("&C=25&U=1&N=a&I=b"));
    // Gives target a kind that differs from the 0 in u, so the last check can tell a kept kind
    // from a copied one.
    target.Kind = 25;
    target = u;
    EXPECT_EQ(target.UserId, u.UserId);
    EXPECT_EQ(target.UserName, u.UserName);
    EXPECT_EQ(target.UserIdText, u.UserIdText);
    EXPECT_EQ(target.Text, "&C=25&U=1&N=a&I=b");
    EXPECT_EQ(target.Kind, 25);
}

class GoodsRecordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A total left by one test would change the next, because a later report does not replace
        // it.
        ShopTotalRows = 0;
        ShopState = 0;
    }
    // Zeroes both again so that tests outside this fixture do not start from values left here.
    void TearDown() override { SetUp(); }
};

struct GoodsCase {
    const char* text;
    int32_t id;
    const char* name;
    int32_t amount;
    int64_t price;
};
// gtest finds this through the argument's namespace and uses it when a case fails, so the report
// shows the record text and not the bytes of the struct.
void PrintTo(const GoodsCase& c, std::ostream* os) { *os << c.text; }

// Joins the resetting fixture with the bare parameter interface. TestWithParam would not do here,
// as it brings in a second ::testing::Test base.
class GoodsFieldsTest : public GoodsRecordTest, public ::testing::WithParamInterface<GoodsCase> {};

TEST_P(GoodsFieldsTest, FillsTheFieldsByKind)
{
    const GoodsRecord g(MakeRecord(GetParam().text));
    EXPECT_EQ(g.GoodsId, GetParam().id);
    EXPECT_EQ(g.GoodsName, GetParam().name);
    EXPECT_EQ(g.GoodsAmount, GetParam().amount);
    EXPECT_EQ(g.Price, GetParam().price);
}

// Kind 37 reads named keys and holds an oversized id at 2147483647. Kind 27 takes the id from c,
// and the cases agree with a read from the ninth byte on: "buy 1 0012" gives 12, and "12345678",
// just eight bytes long, gives 0. Its amount is 1 throughout. Name and price come from s, cut at
// the first separator: "a ：b ：7" gives name a and price 0, because "b ：7" does not start with a
// number.
INSTANTIATE_TEST_SUITE_P(Kinds, GoodsFieldsTest, ::testing::Values(
    GoodsCase{"&C=37&good=12&name=长剑&amount=3&value=5000000000", 12, "长剑", 3, 5000000000LL},
    GoodsCase{"&C=37&good=4294967301&name=x", 2147483647, "x", 0, 0},
    GoodsCase{"&C=27&c=buy 100 42&s=长剑 ：350", 42, "长剑", 1, 350},
    GoodsCase{"&C=27&c=buy 1 0012&s=a ：b ：7", 12, "a", 1, 0},
    GoodsCase{"&C=27&c=buy 1 004&s= ：9", 4, "", 1, 9},
    // Without the separator the price is read from the third byte on.
    GoodsCase{"&C=27&c=buy 1 004&s=ab350", 4, "", 1, 350},
    GoodsCase{"&C=27&c=buy 1 004&s=长350", 4, "", 1, 350},
    GoodsCase{"&C=27&c=buy 1 004&s=x", 4, "", 1, 0},
    GoodsCase{"&C=27&c=short&s=a ：1", 0, "a", 1, 1},
    GoodsCase{"&C=27&c=12345678&s=a ：1", 0, "a", 1, 1},
    GoodsCase{"&C=30&good=1&name=x&amount=2&value=3", 0, "", 0, 0}));

TEST_F(GoodsRecordTest, TotalRowsHoldsTheFirstReportAndStateFollowsEveryRow)
{
    // The temporary is built just for its effect on the two shop variables.
    GoodsRecord(MakeRecord("&C=37&R=40&st=1"));
    EXPECT_EQ(ShopTotalRows, 40);
    EXPECT_EQ(ShopState, 1);
    // The total of 40 stays although this row reports 25, while ShopState follows st from 1 to 2.
    GoodsRecord(MakeRecord("&C=37&R=25&st=2"));
    EXPECT_EQ(ShopTotalRows, 40);
    EXPECT_EQ(ShopState, 2);
    // Kind 27 must leave ShopState alone even when its text carries st.
    GoodsRecord(MakeRecord("&C=27&R=9&st=5"));
    EXPECT_EQ(ShopState, 2);

    ShopTotalRows = 0; // the buyer starts over
    // With the total back at zero the next report counts as the first again. The state moves from
    // 2 to 0, so a zero st is stored like other values.
    GoodsRecord(MakeRecord("&C=37&R=25&st=0"));
    EXPECT_EQ(ShopTotalRows, 25);
    EXPECT_EQ(ShopState, 0);
}

TEST_F(GoodsRecordTest, FormatsTheShopRow)
{
    const GoodsRecord g(MakeRecord("&C=37&good=-5&name=长剑&amount=3&value=1234567890123"));
    // The name fills 18 columns, a Chinese character counting as two (4 + 14), and the price is
    // left-aligned in at least 9. Thirteen digits overrun those 9, so the amount 3 follows with no
    // space.
    EXPECT_EQ(g.FormatLine(), std::string("长剑") + std::string(14, ' ') + "1234567890123" + "3");
    // The expected text is the value of good, -5, and not the amount of 3.
    EXPECT_EQ(g.FormatCount(), "-5");
    const GoodsRecord h(MakeRecord("&C=37&good=7&name=a&amount=1&value=20"));
    EXPECT_EQ(h.FormatLine(), "a" + std::string(17, ' ') + "20" + std::string(7, ' ') + "1");
}

struct StatusCase {
    const char* text;
    int64_t holder;
    int64_t object;
    int32_t team, status, ap, u, i;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.text; }

class StatusRecordTest : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusRecordTest, FillsTheFieldsByKind)
{
    const StatusCase& c = GetParam();
    const StatusRecord s(MakeRecord(c.text));
    EXPECT_EQ(s.HolderId, c.holder);
    EXPECT_EQ(s.ObjectId, c.object);
    EXPECT_EQ(s.Team, c.team);
    EXPECT_EQ(s.Status, c.status);
    EXPECT_EQ(s.Ap, c.ap);
    EXPECT_EQ(s.ValueU, c.u);
    EXPECT_EQ(s.ValueI, c.i);
}

// A team of -1 means that no tea value came: it remains when tea is missing or empty, while tea=0
// gives 0. Kind 12 takes just the two ids from E and T, and kind 13 takes nothing. 4294967302 does
// not fit 32 bits, so the object id must be read as 64-bit.
INSTANTIATE_TEST_SUITE_P(Kinds, StatusRecordTest, ::testing::Values(
    StatusCase{"&C=11&E=1&T=4294967302&tea=1&sta=2&ap=3&u=4&i=5", 1, 4294967302LL, 1, 2, 3, 4, 5},
    StatusCase{"&C=11&E=1&T=2&sta=2", 1, 2, -1, 2, 0, 0, 0},
    StatusCase{"&C=11&E=1&T=2&tea=&ap=3", 1, 2, -1, 0, 3, 0, 0},
    StatusCase{"&C=11&E=1&T=2&tea=0", 1, 2, 0, 0, 0, 0, 0},
    StatusCase{"&C=12&E=9&T=8&tea=1&sta=2&ap=3&u=4&i=5", 9, 8, -1, 0, 0, 0, 0},
    StatusCase{"&C=13&E=9&T=8&tea=1", 0, 0, -1, 0, 0, 0, 0}));

TEST(StatusRecordCopyTest, CopyKeepsTheKindAssignmentDropsIt)
{
    const StatusRecord s(MakeRecord("&C=11&E=1&T=2&tea=1&ap=3"));
    const StatusRecord copy(s);
    EXPECT_EQ(copy.Kind, 11);
    EXPECT_EQ(copy.Team, 1);
    StatusRecord assigned;
    // Assignment brings over the text and the status fields but leaves Kind at 0, unlike the copy
    // constructor above. Code that branches on Kind after an assignment has to parse it again.
    assigned = s;
    EXPECT_EQ(assigned.Kind, 0);
    EXPECT_EQ(assigned.Text, s.Text);
    EXPECT_EQ(assigned.ObjectId, 2);
    EXPECT_EQ(assigned.Ap, 3);
}

TEST(SpellRecordTest, ReadsKind28AndCopiesCarryNoText)
{
    const SpellRecord p(MakeRecord("&C=28&S=sword&M=slash&N=Slash&R=30&A=2&T=6&V=2"));
    EXPECT_EQ(p.SkillId, "sword");
    EXPECT_EQ(p.CastName, "slash");
    EXPECT_EQ(p.SpellName, "Slash");
    EXPECT_EQ(p.MpCost, 30);
    EXPECT_EQ(p.ApCost, 2);
    EXPECT_EQ(p.TargetKind, 6);
    EXPECT_EQ(p.UseCondition, 2);

    // Unlike StatusRecord, a copy-constructed spell leaves the text and kind at their defaults and
    // takes over the spell fields alone.
    const SpellRecord copy(p);
    EXPECT_TRUE(copy.Text.empty());
    EXPECT_EQ(copy.Kind, 0);
    EXPECT_EQ(copy.CastName, "slash");
    EXPECT_EQ(copy.UseCondition, 2);

    // Assignment spares the target's text as well: it still says S=x while SkillId has become
    // sword.
    SpellRecord assigned(MakeRecord("&C=28&S=x"));
    assigned = p;
    EXPECT_EQ(assigned.Text, "&C=28&S=x");
    EXPECT_EQ(assigned.SkillId, "sword");

    const SpellRecord other(MakeRecord("&C=29&S=sword&R=30"));
    EXPECT_TRUE(other.SkillId.empty());
    EXPECT_EQ(other.MpCost, 0);
}

struct UseCase {
    int condition;
    int target;
    const char* text;
};
void PrintTo(const UseCase& c, std::ostream* os) { *os << "condition " << c.condition << ", target " << c.target; }

class DescribeUseTest : public ::testing::TestWithParam<UseCase> {};

TEST_P(DescribeUseTest, JoinsConditionAndTarget)
{
    SpellRecord p;
    p.UseCondition = GetParam().condition;
    p.TargetKind = GetParam().target;
    EXPECT_EQ(p.DescribeUse(), GetParam().text);
}

// The condition picks the opening: 1 is outside combat, 2 is in combat, and the others tried here,
// 3, 0 and -1, give "at any time". Targets 1 to 6 pick the rest, with 5 and 6 ending without 使用.
// Targets 9 and 0 are unknown and add nothing but 使用.
INSTANTIATE_TEST_SUITE_P(Texts, DescribeUseTest, ::testing::Values(
    UseCase{1, 1, "非战斗中对自己使用"}, UseCase{2, 2, "战斗中对别人使用"},
    UseCase{3, 3, "随时对任何目标使用"}, UseCase{0, 4, "随时对本队队员使用"},
    UseCase{1, 5, "非战斗中对本队全体"}, UseCase{2, 6, "战斗中对敌方全体"},
    UseCase{3, 9, "随时使用"}, UseCase{-1, 0, "随时使用"}));

TEST(SkillRecordTest, ReadsKinds13And16)
{
    // N belongs to kind 16, so under kind 13 it must not reach SkillName.
    const SkillRecord own(MakeRecord("&C=13&T=77&S=sword&L=80&P=1200&M=blade&K=1&N=ignored"));
    EXPECT_EQ(own.OwnerId, 77);
    EXPECT_EQ(own.SkillId, "sword");
    EXPECT_EQ(own.Level, 80);
    EXPECT_EQ(own.Points, 1200);
    EXPECT_EQ(own.MappedTo, "blade");
    EXPECT_TRUE(own.Known);
    EXPECT_TRUE(own.SkillName.empty());

    // Lower-case s sets Castable beside upper-case S for the id. L is not read under kind 16, so
    // Level stays 0.
    const SkillRecord detail(MakeRecord("&C=16&S=sword&N=剑法&E=blade,parry&s=1&L=5"));
    EXPECT_EQ(detail.SkillId, "sword");
    EXPECT_EQ(detail.SkillName, "剑法");
    EXPECT_EQ(detail.ValidEnable, "blade,parry");
    EXPECT_TRUE(detail.Castable);
    EXPECT_EQ(detail.Level, 0);

    const SkillRecord other(MakeRecord("&C=17&S=sword"));
    EXPECT_EQ(other.Kind, 17);
    EXPECT_TRUE(other.SkillId.empty());
}

TEST(SkillRecordTest, MergeTakesEachKindsOwnFields)
{
    SkillRecord target(MakeRecord("&C=16&S=sword&N=剑法&E=e&s=1"));
    target.MappedSkill = "kept";

    SkillRecord levels(MakeRecord("&C=13&S=sword&L=9&P=10&K=1&M=blade"));
    // Planted by hand: HasMapped is something a kind 13 merge must take, SkillName something it
    // must leave.
    levels.HasMapped = true;
    levels.SkillName = "other";
    target.MergeFrom(levels);
    EXPECT_EQ(target.Level, 9);
    EXPECT_EQ(target.Points, 10);
    EXPECT_TRUE(target.Known);
    EXPECT_TRUE(target.HasMapped);
    EXPECT_EQ(target.MappedTo, "blade");
    EXPECT_EQ(target.Text, levels.Text);
    EXPECT_EQ(target.SkillName, "剑法");

    // This text has no s, and the merge takes that over, so Castable falls from true to false. An
    // empty MappedSkill in the source is different: it does not overwrite, and "kept" survives
    // until a source brings a value.
    SkillRecord details(MakeRecord("&C=16&S=sword&N=新名&E=f"));
    target.MergeFrom(details);
    EXPECT_EQ(target.SkillName, "新名");
    EXPECT_EQ(target.ValidEnable, "f");
    EXPECT_FALSE(target.Castable);
    EXPECT_EQ(target.MappedSkill, "kept");
    EXPECT_EQ(target.Level, 9);
    details.MappedSkill = "blade";
    target.MergeFrom(details);
    EXPECT_EQ(target.MappedSkill, "blade");

    // An assigned source has kind 0 but its text still names the kind.
    SkillRecord assigned;
    assigned = SkillRecord(MakeRecord("&C=13&S=sword&L=50"));
    target.MergeFrom(assigned);
    EXPECT_EQ(target.Level, 50);

    // Kind 14 is not one that merging handles, so its level of 1 must not replace the 50.
    SkillRecord unknown(MakeRecord("&C=14&S=sword"));
    unknown.Level = 1;
    target.MergeFrom(unknown);
    EXPECT_EQ(target.Level, 50);
}

TEST(SkillRecordTest, FormatLineMarksMappedThenKnown)
{
    SkillRecord s;
    s.SkillId = "sword";
    s.SkillName = "剑法";
    s.Level = 80;
    s.Points = 1200;
    // The mark takes 2 columns, the name 4 and "(sword)" 7, which makes 13, so 17 spaces fill the
    // 30. Each of the three marks is two columns wide, which lets one tail serve all checks.
    const std::string tail = std::string(17, ' ') + " 80/1200\n"; // "%-30s%3d/%d\n"
    EXPECT_EQ(s.FormatLine(), "  剑法(sword)" + tail);
    s.Known = true;
    EXPECT_EQ(s.FormatLine(), "*)剑法(sword)" + tail);
    // Known is still true here, so the mapped mark must win over the known one.
    s.HasMapped = true;
    EXPECT_EQ(s.FormatLine(), "□剑法(sword)" + tail);
}

TEST(SkillRecordTest, CompareByIdSortsBytesUnsigned)
{
    std::vector<SkillRecord> skills(3);
    // 0xb0 is negative where char is signed and would then sort before "blade"; compared as
    // unsigned bytes it comes last.
    skills[0].SkillId = "\xb0\xa1";
    skills[1].SkillId = "sword";
    skills[2].SkillId = "blade";
    // std::sort needs a strict less-than, so CompareById has to return false for equal ids.
    std::sort(skills.begin(), skills.end(), [](const SkillRecord& a, const SkillRecord& b) { return a.CompareById(b); });
    EXPECT_EQ(skills[0].SkillId, "blade");
    EXPECT_EQ(skills[1].SkillId, "sword");
    EXPECT_EQ(skills[2].SkillId, "\xb0\xa1");
}

struct TalkCase {
    const char* text;
    const char* line;
};
void PrintTo(const TalkCase& c, std::ostream* os) { *os << c.text; }

class TalkItemRecordTest : public ::testing::TestWithParam<TalkCase> {};

TEST_P(TalkItemRecordTest, TextJoinsNameAndText)
{
    TalkItemRecord t(MakeRecord(GetParam().text));
    EXPECT_EQ(t.Text(), GetParam().line);
}

// The colon stays when either side is missing, as in "拜师:" and ":x". With neither n nor m the line
// is empty, and kind 26 gives an empty line although both keys are present.
INSTANTIATE_TEST_SUITE_P(Items, TalkItemRecordTest, ::testing::Values(
    TalkCase{"&C=27&n=拜师&m=ask master", "拜师:ask master"},
    TalkCase{"&C=27&n=拜师", "拜师:"},
    TalkCase{"&C=27&m=x", ":x"},
    TalkCase{"&C=27&s=y", ""},
    TalkCase{"&C=26&n=a&m=b", ""}));

TEST(TalkItemRecordTest, AssignedRecordParsesItsKindAgain)
{
    TalkItemRecord t(MakeRecord("&C=27&n=a&m=b"));
    // Mimics a record that lost its kind through assignment. Text() then has to parse the kind
    // from the stored text and keep it, so calling it can change the record.
    t.Kind = 0;
    EXPECT_EQ(t.Text(), "a:b");
    EXPECT_EQ(t.Kind, 27);
}

} // namespace

}  // namespace pellor
