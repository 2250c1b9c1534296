/*
 * Checks a list that keeps row texts and a pair of 32-bit numbers per row, and mirrors the texts
 * into an optional control. Changes go to both sides until the list is frozen; from then on only
 * the rows change, and the control is filled again by Rebuild after unfreezing. The fake control
 * records what reaches it, so tests compare its items with RowTexts. Further tests cover the
 * pattern searches, the amounts summed from row texts and the positions found through header rows.
 */
#include "pellor/core/model/GameObject.h"
#include "pellor/core/model/ListControl.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/core/model/RegexPatternMatcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace pellor {

namespace {

// A list control that keeps its items, as the widget does.
class FakeControl : public ListControl {
public:
    std::vector<std::string> Items;
    int Resets = 0;
    int Invalidations = 0;
    bool Redraw = true;
    // Sticky: once a string has been added with redraw on it stays true until a test resets it.
    bool AddedWhileRedrawOn = false;
    bool RefuseInserts = false;

    void ResetContent() override
    {
        Items.clear();
        ++Resets;
    }
    void AddString(const std::string& text) override
    {
        AddedWhileRedrawOn |= Redraw;
        Items.push_back(text);
    }
    int InsertString(int index, const std::string& text) override
    {
        // An index equal to the size is allowed and appends. Anything beyond is refused with -1,
        // which the list has to pass on without touching its rows.
        if (RefuseInserts || index < 0 || index > static_cast<int>(Items.size()))
            return -1;
        Items.insert(Items.begin() + index, text);
        return index;
    }
    // Does no range check, so the list must reject bad indexes before calling it.
    void DeleteString(int index) override { Items.erase(Items.begin() + index); }
    void SetRedraw(bool on) override { Redraw = on; }
    void InvalidateAll() override { ++Invalidations; }
    // A fixed value that differs from the -1 of a list without a control, so a test can tell that
    // the call was forwarded.
    int GetCurSel() const override { return 2; }
};

class ObjectListBoxTest : public ::testing::Test {
protected:
    // Numbers the rows from 1 in the pair's first half, so the first row carries {1, 0} and the
    // third {3, 0}.
    void Fill(std::initializer_list<const char*> rows)
    {
        int32_t n = 0;
        for (const char* row : rows)
            list.AddRow(row, ++n, 0);
    }

    RegexPatternMatcher matcher;
    FakeControl control;
    // Takes the matcher and the control's address, so it is declared after both and destroyed
    // before them.
    ObjectListBox list{matcher, &control};
};

TEST(ObjectListBoxIdTest, SplitsAndJoinsSigned64BitIds)
{
    for (int64_t id : {int64_t{0}, int64_t{1}, int64_t{-1}, int64_t{4294967296LL + 7}, int64_t{-4294967296LL},
                       std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()}) {
        SCOPED_TRACE(id);
        const RowPair p = ObjectListBox::SplitId(id);
        EXPECT_EQ(ObjectListBox::JoinId(p), id);
        // First holds the low 32 bits, Second the high ones. For 4294967296 + 7 that is {7, 1};
        // for -1 all bits are set, which reads as -1 in both halves.
        EXPECT_EQ(p.First, static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(id))));
    }
    EXPECT_EQ(ObjectListBox::SplitId(4294967296LL + 7), (RowPair{7, 1}));
    EXPECT_EQ(ObjectListBox::SplitId(-1), (RowPair{-1, -1}));
}

TEST_F(ObjectListBoxTest, ControlShowsTheRowsThroughEveryChange)
{
    EXPECT_EQ(list.AddRow("a", 1, 0), 0);
    EXPECT_EQ(list.AddRow("c", 3, 0), 1);
    EXPECT_EQ(list.InsertRow(1, "b", 2, 0), 1);
    EXPECT_EQ(list.InsertRow(3, "d", 4, 0), 3);
    EXPECT_EQ(control.Items, list.RowTexts);
    // Returns the number of rows left, here 4 - 1 = 3, not the index.
    EXPECT_EQ(list.DeleteRow(0), 3);
    EXPECT_EQ(list.RowData[0], (RowPair{2, 0}));
    list.ReplaceRow(1, "C", 0, 0);
    EXPECT_EQ(list.RowData[1], (RowPair{3, 0})); // zero data keeps the old
    // One half other than zero is enough to replace the whole pair, so the old 3 becomes 0 here.
    list.ReplaceRow(1, "C2", 0, 9);
    EXPECT_EQ(list.RowData[1], (RowPair{0, 9}));
    // Three rows remain, so 3 is one past the end; it is ignored just like -1.
    list.ReplaceRow(3, "x", 1, 1);
    list.ReplaceRow(-1, "x", 1, 1);
    EXPECT_EQ(control.Items, list.RowTexts);
    EXPECT_EQ(list.RowTexts, (std::vector<std::string>{"b", "C2", "d"}));
    EXPECT_EQ(list.GetCurSel(), 2);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_TRUE(list.RowData.empty());
    EXPECT_TRUE(control.Items.empty());
}

TEST_F(ObjectListBoxTest, RefusedInsertChangesNothing)
{
    Fill({"a"});
    EXPECT_EQ(list.InsertRow(3, "x", 1, 1), -1);
    EXPECT_EQ(list.GetCount(), 1);
    control.RefuseInserts = true;
    EXPECT_EQ(list.InsertRow(0, "x", 1, 1), -1);
    // When the control refuses the new string, the old text and its pair must both survive, or the
    // rows and the control would drift apart.
    list.ReplaceRow(0, "y", 5, 5);
    EXPECT_EQ(list.GetRowText(0), "a");
    EXPECT_EQ(list.RowData[0], (RowPair{1, 0}));

    // Without a widget the rows refuse what a widget would.
    ObjectListBox bare(matcher);
    EXPECT_EQ(bare.InsertRow(1, "x", 1, 1), -1);
    EXPECT_EQ(bare.InsertRow(0, "x", 1, 1), 0);
    EXPECT_EQ(bare.InsertRow(-1, "y", 1, 1), -1);
    EXPECT_EQ(bare.GetCount(), 1);
    EXPECT_EQ(bare.GetCurSel(), -1);
}

TEST_F(ObjectListBoxTest, FrozenChangesOnlyTheRowsUntilRebuilt)
{
    Fill({"a", "b"});
    // Freezing empties the control at once, while the rows stay.
    list.SetFrozen(true);
    EXPECT_TRUE(control.Items.empty());
    // The rows go from a, b to a, b, c, then z, a, b, c, then z, b, c, and end as Z, b, C.
    list.AddRow("c", 3, 0);
    EXPECT_EQ(list.InsertRow(0, "z", 9, 0), 0);
    EXPECT_EQ(list.DeleteRow(1), 3);
    list.ReplaceRow(0, "Z", 0, 0);
    list.ReplaceRowOfObject(3, "C");
    list.Rebuild();
    EXPECT_TRUE(control.Items.empty());

    // Past the end while frozen the rows are padded with empty ones.
    EXPECT_EQ(list.InsertRow(5, "far", 7, 0), 5);
    EXPECT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list.RowData.size(), 6u);
    EXPECT_EQ(list.RowData[4], (RowPair{}));

    // Unfreezing alone does not refill the control; the Rebuild call below does.
    list.SetFrozen(false);
    EXPECT_TRUE(control.Items.empty());
    const int resets = control.Resets;
    // Cleared so that only the adds made by Rebuild count. Those must run with redraw off, and
    // redraw must be on again afterwards.
    control.AddedWhileRedrawOn = false;
    list.Rebuild();
    EXPECT_EQ(control.Items, (std::vector<std::string>{"Z", "b", "C", "", "", "far"}));
    EXPECT_EQ(control.Resets, resets + 1);
    EXPECT_FALSE(control.AddedWhileRedrawOn);
    EXPECT_TRUE(control.Redraw);
    EXPECT_EQ(control.Invalidations, 1);
}

TEST_F(ObjectListBoxTest, ReplaceRowOfObjectTakesTheLowestMatchingRow)
{
    // Gives {3, 1}, so the row with {3, 0} shares the low half and must not be taken for the same
    // object.
    const RowPair key = ObjectListBox::SplitId(4294967296LL + 3);
    list.AddRow("one", key.First, key.Second);
    list.AddRow("other", 3, 0);
    list.AddRow("two", key.First, key.Second);
    // Rows 0 and 2 both match; the one further down, with the higher index, is replaced and keeps
    // its pair.
    list.ReplaceRowOfObject(4294967296LL + 3, "new");
    EXPECT_EQ(list.RowTexts, (std::vector<std::string>{"one", "other", "new"}));
    EXPECT_EQ(control.Items, list.RowTexts);
    EXPECT_EQ(list.RowData[2], key);
    list.ReplaceRowOfObject(77, "none");
    EXPECT_EQ(control.Items, list.RowTexts);
}

TEST_F(ObjectListBoxTest, RowAccessOutsideTheRows)
{
    list.AddRow("x", -5, 2);
    EXPECT_EQ(list.GetRowObject(0), -5);
    EXPECT_EQ(list.GetRowId(0), ObjectListBox::JoinId({-5, 2}));
    for (int index : {-1, 1}) {
        SCOPED_TRACE(index);
        // Object -1, id 0 and empty text stand for no such row. They are not unique marks: a
        // header row stored with {0, 0} has the id 0 too.
        EXPECT_EQ(list.GetRowObject(index), -1);
        EXPECT_EQ(list.GetRowId(index), 0);
        EXPECT_EQ(list.GetRowText(index), "");
        EXPECT_EQ(list.DeleteRow(index), -1);
    }
    EXPECT_EQ(list.DeleteRow(0), 0);
}

// The expected values are row indexes, with -1 for no match. The start is the lower bound in both
// directions.
struct FindCase {
    const char* name;
    std::vector<std::string> patterns;
    int start;
    int forward;
    int backward;
};

class FindAnyTest : public ObjectListBoxTest, public ::testing::WithParamInterface<FindCase> {};

TEST_P(FindAnyTest, ForwardByPatternBackwardByRow)
{
    Fill({"场景：x", "-----", "张三(zs)", "李四(ls)", "张三丰(zsf)", "铜钱"});
    const FindCase& c = GetParam();
    EXPECT_EQ(list.FindAnyForward(c.patterns, c.start), c.forward);
    EXPECT_EQ(list.FindAnyBackward(c.patterns, c.start), c.backward);
    if (c.patterns.size() == 1) {
        EXPECT_EQ(list.FindRow(c.patterns[0], c.start), c.forward);
    }
}

// Forward tries one pattern on every row before the next, so 铜钱 wins with row 5 although 张三
// already matches row 2. Backward takes the last row that matches any pattern: 李四 and 张三 give 4,
// where forward gives 3. A negative start acts as 0, and a malformed pattern is skipped without
// spoiling the others.
INSTANTIATE_TEST_SUITE_P(Cases, FindAnyTest, ::testing::Values(
    FindCase{"OneMatch", {"李四"}, 0, 3, 3},
    FindCase{"FromTheStartOnly", {"三"}, 0, -1, -1},
    FindCase{"TwoRows", {"张三"}, 0, 2, 4},
    FindCase{"StartSkipsRows", {"张三"}, 3, 4, 4},
    FindCase{"EarlierPatternWins", {"铜钱", "张三"}, 0, 5, 5},
    FindCase{"LastRowWinsBackward", {"李四", "张三"}, 0, 3, 4},
    FindCase{"StartPastTheEnd", {"张三"}, 6, -1, -1},
    FindCase{"NegativeStart", {"场景"}, -3, 0, 0},
    FindCase{"InvalidPattern", {"(", "铜"}, 0, 5, 5},
    FindCase{"Regex", {".*\\(ls\\)"}, 0, 3, 3},
    FindCase{"None", {}, 0, -1, -1}),
    [](const ::testing::TestParamInfo<FindCase>& info) { return std::string(info.param.name); });

TEST_F(ObjectListBoxTest, SearchesTakeGbkCharactersWhole)
{
    // Trail bytes '[', '^' and '|' of these names are no pattern syntax.
    Fill({"衣服", "禰衡(mh)", "篰子", "祙衣"});
    EXPECT_EQ(list.FindRow("禰衡", 0), 1);
    EXPECT_EQ(list.FindRow("篰", 0), 2);
    EXPECT_EQ(list.FindRow("祙衣", 0), 3);
}

TEST_F(ObjectListBoxTest, FindAnyExceptSkipsExcludedRows)
{
    Fill({"金创药", "铜钱", "金币", "金创药"});
    // Include patterns match row 2 first, row 0 second; the exclusion drops row 2.
    EXPECT_EQ(list.FindAnyExcept({"金币", "金创"}, {"金币"}), 0);
    EXPECT_EQ(list.FindAnyExcept({"金"}, {}), 0);
    // 金 matches rows 0, 2 and 3; excluding 金创 drops 0 and 3. An empty exclusion list, as in the
    // call above, drops nothing.
    EXPECT_EQ(list.FindAnyExcept({"金"}, {"金创"}), 2);
    EXPECT_EQ(list.FindAnyExcept({"金"}, {"金"}), -1);
    EXPECT_EQ(list.FindAnyExcept({}, {}), -1);
}

TEST_F(ObjectListBoxTest, CountAmountAddsTheAmountOfAmountRows)
{
    GameObject many;
    many.Name = "铜钱";
    many.Amount = 12;
    GameObject one;
    one.Name = "铜钱";
    one.Amount = 1;
    GameObject huge;
    huge.Name = "铜钱";
    huge.Amount = 5000000000LL;
    // The text comes from GetDisplayName, so the amount is read back from the form that objects
    // really produce.
    list.AddRow(many.GetDisplayName(false), 1, 0);
    list.AddRow("长剑", 2, 0);
    list.AddRow(one.GetDisplayName(false), 3, 0);
    EXPECT_EQ(list.CountAmount("铜钱", 0), 13);
    EXPECT_EQ(list.CountAmount("铜钱", 1), 1);
    EXPECT_EQ(list.CountAmount("长.", 0), 1); // as a pattern
    // 剑 does not stand at the start of 长剑, so the pattern alone would miss it; the plain substring
    // check counts it. A row without an amount counts as 1.
    EXPECT_EQ(list.CountAmount("剑", 0), 1);  // as a substring
    EXPECT_EQ(list.CountAmount("金币", 0), 0);
    list.AddRow(huge.GetDisplayName(false), 4, 0);
    // The sum is cut to 32 bits at the end: 5000000000 - 4294967296 = 705032704.
    EXPECT_EQ(list.CountAmount("铜钱", 3), static_cast<int32_t>(5000000000LL));
}

TEST_F(ObjectListBoxTest, CountAmountOfAmountsNearThe64BitLimitIsDefined)
{
    // Two rows of the largest amount: the sum wraps as the machine's does
    // (undefined behaviour would stop a sanitizer run here).
    list.AddRow("数量9223372036854775807的铜钱", 1, 0);
    list.AddRow("数量9223372036854775807的铜钱", 2, 0);
    // Twice 2^63 - 1 is 2^64 - 2, which reads as -2 in 64 signed bits. Twice -2^63 is -2^64 and
    // wraps to 0.
    EXPECT_EQ(list.CountAmount("铜钱", 0), -2);
    list.AddRow("数量-9223372036854775808的铜钱", 3, 0);
    list.AddRow("数量-9223372036854775808的铜钱", 4, 0);
    EXPECT_EQ(list.CountAmount("铜钱", 2), 0);
}

TEST_F(ObjectListBoxTest, HeadersAndTeamInsertPositions)
{
    list.AddRow("场景：x", 0, 0);
    // Team 0 gets 5 even though the list has a single row, so the position may lie past the end.
    // Teams 1 and -1 get 1 while their header is absent, and team 2 has no position at all.
    EXPECT_EQ(list.TeamInsertPos(0), 5);
    EXPECT_EQ(list.TeamInsertPos(1), 1);
    EXPECT_EQ(list.TeamInsertPos(-1), 1);
    EXPECT_EQ(list.TeamInsertPos(2), -1);
    for (const char* row : {"-----", "战队 0      ：状态", "-----", "a", "战队 1      ：状态", "-----", "b",
                            "其他：", "-----", "战队 1 is a name here"})
        list.AddRow(row, 0, 0);
    EXPECT_EQ(list.FindLastContaining("战队 1"), 10);
    EXPECT_EQ(list.FindLastContaining("战队 0"), 2);
    EXPECT_EQ(list.FindLastContaining("nothing"), -1);
    // The position is two rows below the last row containing the text, which skips a header and
    // its dashes. Row 10 counts although it is only a name, giving 12; 其他 at row 8 gives 10.
    EXPECT_EQ(list.TeamInsertPos(1), 12);
    EXPECT_EQ(list.TeamInsertPos(-1), 10);
    list.AddRow("x", 7, 8);
    list.AddRow("y", 7, 9);
    EXPECT_EQ(list.FindRowOfPair({7, 9}), 12);
    EXPECT_EQ(list.FindRowOfPair({7, 0}), -1);
}

} // namespace

}  // namespace pellor
