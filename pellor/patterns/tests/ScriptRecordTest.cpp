/*
 * Checks the script pattern types from raw text to matching. Prepare or Compile fills in a name,
 * an ID and an object, then compiles the result, and the tests read back both the rewritten text
 * and what it matches. Small builders and case tables supply the input. Several tests also copy,
 * free or prepare again, because copies share one compiled pattern and a second pass must not
 * translate the text twice.
 */
#include "pellor/patterns/CapturePattern.h"
#include "pellor/patterns/CommandList.h"
#include "pellor/patterns/CommandRecord.h"
#include "pellor/patterns/FilterPattern.h"
#include "pellor/patterns/MatchAtStart.h"
#include "pellor/patterns/SplitString.h"
#include "pellor/patterns/TriggerSet.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

CommandRecord Trigger(const char* msg, Strings cmd = {}, Strings obj = {})
{
    CommandRecord r;
    r.Msg = msg;
    r.Cmd = std::move(cmd);
    r.Obj = std::move(obj);
    return r;
}

TEST(CommandRecord, PrepareFillsPlaceholders)
{
    // The arguments fill $Name, $ID and $tie in that order. The commands and objects take all
    // three, and their leading R stays; only Msg treats it as a prefix.
    CommandRecord r = Trigger("$tie$Name*", {"give $tie to $ID", "R$Name"}, {"$tie", "R$ID"});
    r.Prepare("甲", "42", "金创药", true);
    EXPECT_EQ(r.Msg, "$tie甲.*"); // "$tie" never goes into a pattern
    EXPECT_EQ(r.Cmd, (Strings{"give 金创药 to 42", "R甲"}));
    EXPECT_EQ(r.Obj, (Strings{"金创药", "R42"}));
    EXPECT_TRUE(r.Compiled);
}

TEST(CommandRecord, PatternsLeftUncompiled)
{
    // In turn: no text, a prefix with nothing behind it, a V@ pattern, and a regular expression
    // that does not compile. Each must leave Compiled empty rather than throw.
    for (const char* msg : {"", "R", "V@[x]*", "R(unclosed"}) {
        CommandRecord r = Trigger(msg);
        r.Prepare("n", "1", "", true);
        EXPECT_FALSE(r.Compiled) << msg;
    }
    // V@ text still gets its placeholder filled and its wildcard translated, ? to a dot, though it
    // is not compiled.
    CommandRecord v = Trigger("V@$Name?");
    v.Prepare("甲", "", "", true);
    EXPECT_EQ(v.Msg, "V@甲.");
}

TEST(CommandRecord, PreparingAgainKeepsTheTranslatedPattern)
{
    CommandRecord r = Trigger("R$Name*走了");
    // An empty name leaves $Name in place for a later Prepare. The R prefix is removed and marks
    // the rest as a regular expression, so * stays as it is.
    r.Prepare("", "", "", true);
    EXPECT_EQ(r.Msg, "$Name*走了");
    // With R gone, only the false argument tells Prepare to skip the wildcard step. With true the
    // star would become .* and the pattern would change its meaning; here it still means any
    // number of 乙.
    r.Prepare("乙", "3", "", false);
    EXPECT_EQ(r.Msg, "乙*走了");
    EXPECT_TRUE(CompiledMatchAtStart("乙乙走了", r.Compiled));
    EXPECT_FALSE(CompiledMatchAtStart("丙走了", r.Compiled));
}

TEST(CommandRecord, CopiesShareThePatternAndOutliveTheOriginal)
{
    CommandRecord r = Trigger("你好*");
    r.Prepare("", "", "", true);
    CommandRecord copy = r;
    EXPECT_EQ(copy.Compiled, r.Compiled);
    // Frees only this record's hold on the pattern; the copy keeps its own.
    r.FreeCompiled();
    EXPECT_FALSE(r.Compiled);
    // A fired copy keeps working after the script frees or re-prepares its own.
    EXPECT_TRUE(CompiledMatchAtStart("你好啊", copy.Compiled));
    r.Msg = "再见";
    r.Prepare("", "", "", true);
    EXPECT_TRUE(CompiledMatchAtStart("你好啊", copy.Compiled));
}

TEST(CommandList, CopiesTheRunnableFields)
{
    CommandRecord r = Trigger("x", {"a", "b"}, {"t"});
    r.Tmr = 500;
    r.Tlp = 1;
    CommandList list(r);
    // Emptying the source afterwards shows that the list holds its own commands.
    r.Cmd.clear();
    EXPECT_EQ(list.Cmd, (Strings{"a", "b"}));
    EXPECT_EQ(list.Obj, Strings{"t"});
    EXPECT_EQ(list.Tmr, 500);
    EXPECT_EQ(list.Tlp, 1);
}

TEST(TriggerSet, PrepareTreatsHeaderAndTriggers)
{
    TriggerSet set;
    EXPECT_EQ(set.Number, -1);
    set.KEY = "$Name进入战斗*";
    set.Triggers = {Trigger("R^你.*", {"kill $tie"}), Trigger("V@x")};
    // One call passes the same three values to the header and to each trigger. KEY has no R, so
    // its * becomes .*, while the first trigger is already a regular expression and only loses its
    // prefix.
    set.Prepare("甲", "1", "乙", true);
    EXPECT_EQ(set.KEY, "甲进入战斗.*");
    EXPECT_TRUE(CompiledMatchAtStart("甲进入战斗了", set.Compiled));
    EXPECT_TRUE(CompiledMatchAtStart("你好", set.Triggers[0].Compiled));
    EXPECT_EQ(set.Triggers[0].Cmd, Strings{"kill 乙"});
    EXPECT_FALSE(set.Triggers[1].Compiled);

    // The copy's triggers share their compiled patterns too, so freeing the first set must leave
    // them working.
    TriggerSet copy = set;
    set.FreeCompiled();
    EXPECT_FALSE(set.Compiled || set.Triggers[0].Compiled);
    EXPECT_TRUE(CompiledMatchAtStart("你好", copy.Triggers[0].Compiled));

    TriggerSet variable;
    variable.KEY = "V@[a]";
    variable.Prepare("", "", "", true);
    EXPECT_FALSE(variable.Compiled);
}

struct CaptureCase {
    const char* pattern;
    Strings names;
    bool compiles;
    const char* line;
    Strings values; // captured in the order of names
};

TEST(CapturePattern, BracketsBecomeNamedGroups)
{
    // The names list holds each name once, even for a pattern that does not compile. Empty values
    // on a compiling pattern mean that the line must not match.
    const CaptureCase cases[] = {
        {"气血：[hp]/[maxhp]", {"hp", "maxhp"}, true, "你的气血：-35/120。", {"-35", "120"}},
        {"[a]x[a]", {"a"}, false, "", {}}, // both become one group name twice
        {"内力[气血]", {"气血"}, false, "", {}},
        {"[]金[n]两", {"n"}, false, "", {}}, // "[]" stays and opens a class
        {"[n]", {"n"}, true, "abc", {}},
        {"经验[exp]，潜能[pot]", {"exp", "pot"}, true, "本次经验12，潜能7", {"12", "7"}},
        // 禰 ends in '[': it is not a bracket
        {"禰x]金[n]", {"n"}, true, "禰x]金99", {"99"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        CapturePattern p(c.pattern);
        p.Compile("", "", "");
        EXPECT_EQ(p.VarNames, c.names) << c.pattern;
        EXPECT_EQ(p.Pattern, c.pattern);
        // Fatal on a mismatch, because the search below dereferences Compiled.
        ASSERT_EQ(static_cast<bool>(p.Compiled), c.compiles) << c.pattern;
        if (!c.compiles)
            continue;
        Regex::Match m;
        bool found = p.Compiled->Search(c.line, m);
        EXPECT_EQ(found, !c.values.empty()) << c.pattern;
        // Testing found keeps a failed search from reading groups out of an unfilled match.
        for (std::size_t i = 0; found && i < c.values.size(); ++i) {
            std::string v;
            EXPECT_TRUE(p.Compiled->NamedGroup(c.line, m, p.VarNames[i].c_str(), v));
            EXPECT_EQ(v, c.values[i]) << c.pattern << " " << p.VarNames[i];
        }
    }
}

TEST(CapturePattern, PlaceholdersAndCommands)
{
    CapturePattern p("$Name的气血[hp]*");
    // The commands are split at once but not filled in: $tie is still there, and the empty piece
    // between the two semicolons is kept.
    p.SetCommands("say $tie;;go");
    EXPECT_EQ(p.Commands, (Strings{"say $tie", "", "go"}));
    p.Compile("甲", "1", "乙");
    // Pattern shows the filled-in text with its brackets; the named groups exist only in the
    // compiled form.
    EXPECT_EQ(p.Pattern, "甲的气血[hp]*");
    Regex::Match m;
    ASSERT_TRUE(p.Compiled);
    EXPECT_TRUE(p.Compiled->Search("看：甲的气血8", m)); // matches anywhere, no wildcard step
}

TEST(FilterPattern, CompiledWithPlaceholdersToMatchAtStart)
{
    FilterPattern f("$Name说.*");
    f.Compile("甲", "", "");
    EXPECT_EQ(f.Pattern, "甲说.*");
    EXPECT_TRUE(CompiledMatchAtStart("甲说：好", f.Compiled));
    // The pattern does occur in this line, but after its first character, so a match at the start
    // must fail.
    EXPECT_FALSE(CompiledMatchAtStart("乙甲说：好", f.Compiled));
    FilterPattern bad("(");
    bad.Compile("", "", "");
    EXPECT_FALSE(bad.Compiled);
}

TEST(SplitString, Fields)
{
    // A separator ends a field rather than opening another: "a;" gives one field, ";" gives one
    // empty field, and empty text gives none.
    struct {
        const char* text;
        char sep;
        Strings fields;
    } cases[] = {
        {"a;;b", ';', {"a", "", "b"}}, {"a;", ';', {"a"}}, {";", ';', {""}},   {"", ';', {}},
        {"x", ',', {"x"}},             {",a,", ',', {"", "a"}}, {"甲:乙", ':', {"甲", "乙"}},
    };
    for (const auto& c : cases) {
        // The leftover entry shows that the output is replaced, not appended to.
        Strings out = {"stale"};
        SplitString(c.text, out, c.sep);
        EXPECT_EQ(out, c.fields) << c.text;
    }
}

} // namespace

}  // namespace pellor
