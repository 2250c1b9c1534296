// Keys, key paths and the four maps of a value tree; exact copies.
#include <gtest/gtest.h>

#include <string>

#include "kestrin/session/model/ValueTree.h"

namespace kestrin {

namespace {

// A write through a path must be visible both from the root and in the child that FindChild
// returns. The root's own entries are counted, so "map" makes Count 1.
TEST(ValueTreePath, SetStringThroughAPathCreatesTheChild)
{
    ValueTree tree;
    tree.SetString("map/bx", "7");
    EXPECT_EQ(tree.GetString("map/bx"), "7");
    // Strings and integers are looked up separately. The text "7" is not converted, so asking for
    // an integer finds nothing and gives 0.
    EXPECT_EQ(tree.GetInt("map/bx"), 0);
    ASSERT_NE(tree.FindChild("map"), nullptr);
    EXPECT_EQ(tree.FindChild("map")->GetString("bx"), "7");
    EXPECT_EQ(tree.Count(), 1);
}

// The first slash ends the first name and the rest is split again in the child. So "a//b" is child
// "a", then a child with the empty name, then key "b"; the empty part is neither skipped nor
// refused.
TEST(ValueTreePath, PathSplitsAtTheFirstSlashAndEmptyPartsAreKeys)
{
    ValueTree tree;
    tree.SetInt("a/b/c", 1);
    tree.SetInt("a//b", 2);
    EXPECT_EQ(tree.FindChild("a/b")->GetInt("c"), 1);
    EXPECT_EQ(tree.FindChild("a")->FindChild("")->GetInt("b"), 2);
    EXPECT_EQ(tree.GetInt("a//b"), 2);
    tree.SetInt("a/b/d", 3); // an existing child is reused
    EXPECT_EQ(tree.FindChild("a/b")->Count(), 2);
}

// A string and an integer may both sit under "a", but creating a child of that name removes both.
// Writing "a/b" therefore costs the tree its "x" and its 1.
TEST(ValueTreePath, ANewChildReplacesWhatItsNameHeld)
{
    ValueTree tree;
    tree.SetString("a", "x");
    tree.SetInt("a", 1);
    tree.SetString("a/b", "y");
    EXPECT_EQ(tree.Strings().count("a"), 0u);
    EXPECT_EQ(tree.Integers().count("a"), 0u);
    EXPECT_EQ(tree.GetString("a/b"), "y");
}

// Here "a" names a string, so a path that needs it as a child ends there. Lookups then give an
// empty string, 0 or null, and unlike writes they must not create the children they pass through.
TEST(ValueTreePath, MissingChildrenGiveEmptyValues)
{
    ValueTree tree;
    tree.SetString("a", "x");
    EXPECT_EQ(tree.GetString("a/b"), "");
    EXPECT_EQ(tree.GetInt("none/b"), 0);
    EXPECT_EQ(tree.FindChild("a"), nullptr);
    EXPECT_EQ(tree.FindChild("none/b"), nullptr);
    EXPECT_EQ(tree.FindArray("a"), nullptr);
    EXPECT_TRUE(tree.IsMissing("a/b"));
    EXPECT_EQ(tree.Count(), 1); // reading creates nothing
}

TEST(ValueTreeMaps, StringAndIntegerShareAKeyUntilAChildTakesIt)
{
    ValueTree tree;
    tree.SetString("k", "v");
    tree.SetInt("k", 5);
    EXPECT_EQ(tree.WriteText(), R"((["k":"v","k":5,]))");
    EXPECT_EQ(tree.Count(), 2);

    ValueTree child;
    child.SetInt("x", 1);
    tree.SetChild("k", child);
    EXPECT_EQ(tree.WriteText(), R"((["k":(["x":1,]),]))");

    // An array takes the key from the child in turn, so the text shows one entry for "k" and not
    // two.
    ValueArray array;
    array.Append("e");
    tree.SetArray("k", array);
    EXPECT_EQ(tree.WriteText(), R"((["k":({"e",}),]))");
}

// Presence depends on the key and not on the value: an empty string, a zero, an empty child and an
// empty array all count as there.
TEST(ValueTreeMaps, IsMissingSeesEveryKindOfValue)
{
    ValueTree tree;
    tree.SetString("s", "");
    tree.SetInt("i", 0);
    tree.SetChild("c", ValueTree());
    tree.SetArray("a", ValueArray());
    for (const char* key : {"s", "i", "c", "a"}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(tree.IsMissing(key)) << key;
    }
    EXPECT_TRUE(tree.IsMissing("x"));
    EXPECT_TRUE(tree.IsMissing("c/x"));
}

// Every key is set to 1 and the whole tree is compared as text, so an emptied child left behind
// would show up as "([])" under its name.
struct RemoveCase {
    const char* name;
    std::vector<const char*> keys; // integers set before
    const char* removed;
    const char* afterwards;
};

std::ostream& operator<<(std::ostream& os, const RemoveCase& c) { return os << c.name; }

class ValueTreeRemove : public ::testing::TestWithParam<RemoveCase> {};

// Removal works back up the path: a child left without entries is dropped from its parent, which
// may empty that one too. With "a/b/c" and "x" set, removing "a/b/c" empties "b", then "a", and
// leaves "x". Removing "a/z" finds nothing, and "a" keeps its "b".
TEST_P(ValueTreeRemove, EmptiedChildrenGoToo)
{
    ValueTree tree;
    for (const char* key : GetParam().keys)
        tree.SetInt(key, 1);
    tree.Remove(GetParam().removed);
    EXPECT_EQ(tree.WriteText(), GetParam().afterwards);
}

INSTANTIATE_TEST_SUITE_P(Cases, ValueTreeRemove, ::testing::Values(
    RemoveCase{"LastEntryTakesChild", {"a/b"}, "a/b", "([])"},
    RemoveCase{"OtherEntryKeepsChild", {"a/b", "a/c"}, "a/b", R"((["a":(["c":1,]),]))"},
    RemoveCase{"DeepChainCollapses", {"a/b/c", "x"}, "a/b/c", R"((["x":1,]))"},
    RemoveCase{"MissingHead", {"x"}, "a/b", R"((["x":1,]))"},
    RemoveCase{"MissingLeafLeavesChild", {"a/b"}, "a/z", R"((["a":(["b":1,]),]))"},
    RemoveCase{"PlainKey", {"x", "y"}, "x", R"((["y":1,]))"}),
    [](const auto& info) { return std::string(info.param.name); });

// The key "k" holds a string and an integer at once, so a single Remove has to take both. The
// child and the array are empty, yet they count as entries until removed.
TEST(ValueTreeMaps, RemoveTakesTheKeyFromAllFourMaps)
{
    ValueTree tree;
    tree.SetString("k", "v");
    tree.SetInt("k", 1);
    tree.Remove("k");
    tree.SetChild("c", ValueTree());
    tree.Remove("c");
    tree.SetArray("a", ValueArray());
    tree.Remove("a");
    EXPECT_EQ(tree.Count(), 0);
}

TEST(ValueTreeMaps, AddIntStoresTheSumThroughAPath)
{
    ValueTree tree;
    EXPECT_EQ(tree.AddInt("p/n", 5), 5);
    EXPECT_EQ(tree.AddInt("p/n", -7), -2);
    EXPECT_EQ(tree.GetInt("p/n"), -2);
    // The sum wraps at 32 bits instead of stopping at the limit: 2147483647 plus 1 is stored and
    // returned as -2147483648.
    tree.SetInt("w", INT32_MAX);
    EXPECT_EQ(tree.AddInt("w", 1), INT32_MIN);
}

TEST(ValueTreeMaps, CountTakesDirectEntriesOnly)
{
    ValueTree tree;
    for (int i = 0; i < 10; ++i)
        tree.SetInt("c/" + std::to_string(i), i);
    EXPECT_EQ(tree.Count(), 1);
    EXPECT_EQ(tree.FindChild("c")->Count(), 10);
}

// WriteText leaves its result in a buffer that Text hands out. Clear drops the entries but not
// that buffer, so Text can describe a tree that no longer exists until the next write.
TEST(ValueTreeMaps, ClearLeavesTheTextBuffer)
{
    ValueTree tree;
    tree.SetInt("a", 1);
    tree.WriteText();
    tree.Clear();
    EXPECT_EQ(tree.Count(), 0);
    EXPECT_EQ(tree.Text(), R"((["a":1,]))");
}

// In key order the strings are "blade" (a), "sword" (b), "sword" again (c) and "whip". The repeat
// is dropped, as are the integer and the string inside child "e", and the list's former content is
// cleared. The key starting with byte 0xb5 comes last because bytes compare as unsigned.
TEST(ValueTreeMaps, StringValuesListsDistinctStringsInKeyOrder)
{
    ValueTree tree;
    tree.SetString("c", "sword");
    tree.SetString("a", "blade");
    tree.SetString("b", "sword");
    tree.SetString("\xb5\xb6", "whip");
    tree.SetInt("d", 1);
    tree.SetString("e/f", "hidden");
    ValueArray values;
    values.Append("stale");
    tree.StringValues(values);
    EXPECT_EQ(values.Items(), (std::vector<std::string>{"blade", "sword", "whip"}));
}

// The empty string is an element like any other: the first one is added and the second is refused
// as a duplicate.
TEST(ValueArrayTest, AddUniqueKeepsTheFirstOfEqualStrings)
{
    ValueArray array;
    for (const char* s : {"hand", "claw", "hand", "", ""})
        array.AddUnique(s);
    EXPECT_EQ(array.Items(), (std::vector<std::string>{"hand", "claw", ""}));
    EXPECT_TRUE(array.Contains("claw"));
    EXPECT_FALSE(array.Contains("leg"));
}

// ---- copies ----

ValueTree TreeWithAwkwardKeys()
{
    // Quotes stand in the keys of all kinds of entries here, and the writer puts keys out
    // unescaped. A copy made by writing the tree and reading it back would fail on them, so
    // equality with this tree shows that the entries themselves were copied.
    ValueTree row;
    row.SetString("a\"b", "quote in key");
    row.SetInt("\"", 7);
    row.SetString("v", "\"\\");
    ValueTree inner;
    inner.SetString("x\"y", "z");
    row.SetChild("in\"ner", inner);
    ValueArray array;
    array.Append("el\"em");
    row.SetArray("arr\"ay", array);
    return row;
}

TEST(ValueTreeCopy, CopiesAreExactForKeysTheTextFormCannotCarry)
{
    const ValueTree row = TreeWithAwkwardKeys();

    ValueTree table;
    // The blanks at the front belong to the key and must not be trimmed, or the lookups below
    // would miss it.
    table.SetChild("  0", row);
    ASSERT_NE(table.FindChild("  0"), nullptr);
    EXPECT_EQ(*table.FindChild("  0"), row);
    EXPECT_EQ(table.GetString("  0/a\"b"), "quote in key");
    EXPECT_EQ(table.GetInt("  0/\""), 7);

    ValueTree assigned;
    assigned.SetInt("old", 1);
    assigned.Assign(row);
    EXPECT_EQ(assigned, row);

    ValueTree constructed(row);
    EXPECT_EQ(constructed, row);
    ValueTree operatorCopy;
    operatorCopy = table;
    EXPECT_EQ(operatorCopy, table);
}

// The source changes one level down, at "c/n", so a copy that shared its children with the source
// would read 2 here. The array is checked in the same way by its size.
TEST(ValueTreeCopy, CopiesAreIndependentOfTheirSource)
{
    ValueTree source;
    source.SetInt("c/n", 1);
    ValueArray array;
    array.Append("a");
    ValueTree tree;
    tree.SetChild("k", source);
    tree.SetArray("l", array);
    source.SetInt("c/n", 2);
    array.Append("b");
    EXPECT_EQ(tree.GetInt("k/c/n"), 1);
    EXPECT_EQ(tree.FindArray("l")->Size(), 1u);
}

// Assign clears the target, so a self-assignment that cleared first would have nothing left to
// copy. A null source means an empty tree.
TEST(ValueTreeCopy, AssignNoneClearsAndSelfAssignKeeps)
{
    ValueTree tree;
    tree.SetInt("a", 1);
    tree.Assign(&tree);
    EXPECT_EQ(tree.GetInt("a"), 1);
    tree.Assign(nullptr);
    EXPECT_EQ(tree.Count(), 0);
}

TEST(ValueTreeCopy, SourcesInsideTheTreeItselfAreCopiedBeforeTheyAreReplaced)
{
    ValueTree tree;
    tree.SetInt("c/n", 1);
    tree.SetString("s", "x");
    // The source is the very child being replaced. It has to be copied before the old one is
    // destroyed.
    tree.SetChild("c", *tree.FindChild("c"));
    EXPECT_EQ(tree.GetInt("c/n"), 1);

    // The copy goes into its own source: "c" ends up holding n and self, and self holds the n that
    // was there before.
    tree.SetChild("c/self", *tree.FindChild("c"));
    EXPECT_EQ(tree.GetInt("c/self/n"), 1);

    // Making the child "s" removes the string "s", which is what the argument refers to. The value
    // must be taken before the path is created.
    tree.SetString("s/t", tree.Strings().at("s"));
    EXPECT_EQ(tree.GetString("s/t"), "x");

    // The source belongs to the tree that is being cleared. Afterwards the former content of "c"
    // is the root, with two entries, n and self.
    tree.Assign(tree.FindChild("c"));
    EXPECT_EQ(tree.GetInt("n"), 1);
    EXPECT_EQ(tree.GetInt("self/n"), 1);
    EXPECT_EQ(tree.Count(), 2);

    ValueArray array;
    array.Append("e");
    tree.SetArray("a", array);
    // As with the string above, creating child "a" for the path destroys the array passed in.
    tree.SetArray("a/b", *tree.FindArray("a"));
    ASSERT_NE(tree.FindArray("a/b"), nullptr);
    EXPECT_EQ(tree.FindArray("a/b")->At(0), "e");
}

// Null does not mean "remove" here: the integer under "c" gives way to a child without entries,
// which still counts as one.
TEST(ValueTreeCopy, SetChildWithNoneStoresAnEmptyChild)
{
    ValueTree tree;
    tree.SetInt("c", 1);
    tree.SetChild("c", nullptr);
    ASSERT_NE(tree.FindChild("c"), nullptr);
    EXPECT_EQ(tree.FindChild("c")->Count(), 0);
    EXPECT_EQ(tree.Count(), 1);
}

} // namespace

}  // namespace kestrin
