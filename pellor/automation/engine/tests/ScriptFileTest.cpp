/*
 * Checks how script files on disk become the ScriptFile model, and how key names become key codes.
 * Most cases are rows of one table: the row's files are written to a scratch folder, top.ini is
 * loaded, and the row's function examines the model and the patterns reported as bad. The separate
 * tests cover what a table row can't: loads that have to be timed, and one object loaded more than
 * once, where values from the earlier load matter.
 */
#include "pellor/automation/engine/ScriptFile.h"
#include "pellor/automation/engine/ParseKeyName.h"
#include "pellor/automation/engine/tests/ScratchFolder.h"
#include "pellor/automation/route/tests/FinishesWithin.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <map>

#include <sys/stat.h>

namespace pellor {

namespace {

// One row of the table. The name also becomes part of the test's name and of its folder's name, so
// it must be unique and hold only letters, digits or underscores.
struct ScriptCase {
    const char* name;
    std::map<std::string, std::string> files; // the first one loaded is "top.ini"
    std::function<void(const ScriptFile&, const std::vector<std::string>& bad)> check;
};

// Ends every line with the separator, the last one too, so two results can be joined without
// running lines together.
std::string Lines(std::initializer_list<const char*> lines, const char* end = "\n")
{
    std::string text;
    for (const char* l : lines)
        text += std::string(l) + end;
    return text;
}

// Holds each kind of section once or more, with a few deliberate holes: Circle_2 has no command,
// Wupin2 is missing, and only button 3 of the quick buttons is written. CheckWholeScript spells
// out what each of them must turn into, so the two have to be changed together.
const std::string kWholeScript = Lines({
    "[Setting]", "TrigerSetNum=1", "TrigerShareNum=2", "HotKeyNum=1", "CircleNum=2", "ClsTime=300",
    "WupinNum=3", "Name=小明", "ID=77", "TransObj=tie1",
    "[Share_1]", "msg=看起来*想杀死你！", "cmd=/kill $ID;#350;give $tie to $ID", "obj=$ID;;", "tmr=500", "tlp=1",
    "[Share_2]", "msg=R^你.*", "cmd=/look",
    "[TrigerSet_1]", "KEY=你进入了$Name的家。", "TrigerNum=1",
    "[Triger1_1]", "msg=a?c", "cmd=/sit",
    "[Circle_1]", "cmd=/say 1", "tmr=600",
    "[Circle_2]", "msg=only a pattern",
    "[HotKey_1]", "Key=f5", "Cmd=/heal", "Obj=",
    "[QuickButton_3]", "Key=回城", "Cmd=/recall;/rest",
    "[Enemys]", "Enemys_Num=2", "Enemys_1=山贼*", "Enemys_2=R^土匪$",
    "[Fight_Room]", "Fight_NUM=1", "Fight_1=树林",
    "[Follow]", "Follow_NUM=1", "Follow_1=$Name的跟班",
    "[Wupin]", "Wupin1=金?", "Wupin3=银*",
    "[Nosell]", "Nosell_NUM=1", "Nosell_1=时空传送贴",
    "[Goods]", "Goods_Num=1", "Goods_1=回城卷轴",
    "[Notar]", "Notar_NUM=1", "Notar_1=店小二",
    "[killer]", "killer_NUM=1", "killer_1=*原样*",
    "[Seek]", "Seek_Num=1", "Seek_1=此次战斗耗时[time]秒，获得[exp]点经验。", "Seek_1Cmd=!set total [exp+total]",
    "[Filter]", "Filter_Num=1", "Filter_1=【闲聊】*",
    "[precmd]", "precmd_NUM=2", "precmd_delay=0", "precmd_1=/tell $Name hi", "precmd_2=give $tie",
});

// Used for both the plain and the "\r\n" form of the script. The exact string comparisons would
// show a carriage return left at the end of a value.
void CheckWholeScript(const ScriptFile& s, const std::vector<std::string>& bad)
{
    EXPECT_TRUE(bad.empty());
    EXPECT_EQ(s.ClsTime, 300);
    EXPECT_EQ(s.Name, "小明");
    EXPECT_EQ(s.ID, "77");
    EXPECT_EQ(s.TransObj, "tie1");
    ASSERT_EQ(s.SharedTriggers.size(), 2u);
    const CommandRecord& share = s.SharedTriggers[0];
    EXPECT_EQ(share.Section, "Share_1");
    // In a plain pattern "*" becomes ".*", and "?" becomes "." as in "a?c" to "a.c" below.
    EXPECT_EQ(share.Msg, "看起来.*想杀死你！");
    // Commands are split at ";" and have $ID and $tie filled in from [Setting]. A pause such as
    // "#350" stays an entry of its own in the list.
    EXPECT_EQ(share.Cmd, (std::vector<std::string>{"/kill 77", "#350", "give tie1 to 77"}));
    // "$ID;;" gives two entries, not three: "77", then the empty text between the separators.
    // Nothing is added for the end after the last one.
    EXPECT_EQ(share.Obj, (std::vector<std::string>{"77", ""}));
    EXPECT_EQ(share.Tmr, 500);
    EXPECT_EQ(share.Tlp, 1);
    EXPECT_TRUE(share.Compiled);
    // A leading R marks a regular expression: the R is taken off and the rest is kept as written,
    // so ".*" is not turned into "..*".
    EXPECT_EQ(s.SharedTriggers[1].Msg, "^你.*");
    ASSERT_EQ(s.TriggerSets.size(), 1u);
    // Placeholders are filled in here as well, so the set's key is compared with the real name and
    // not with "$Name".
    EXPECT_EQ(s.TriggerSets[0].KEY, "你进入了小明的家。");
    EXPECT_EQ(s.TriggerSets[0].Number, 1);
    ASSERT_EQ(s.TriggerSets[0].Triggers.size(), 1u);
    EXPECT_EQ(s.TriggerSets[0].Triggers[0].Msg, "a.c");
    ASSERT_EQ(s.CircleEntries.size(), 1u); // a loop entry without commands is dropped
    EXPECT_EQ(s.CircleEntries[0].Tmr, 600);
    ASSERT_EQ(s.HotKeys.size(), 1u);
    // A hot key keeps its key code as text in Msg: f5 is 116.
    EXPECT_EQ(s.HotKeys[0].Msg, "116");
    // The section has no tmr line, so this is the default.
    EXPECT_EQ(s.HotKeys[0].Tmr, 1);
    ASSERT_EQ(s.QuickButtonRecords.size(), 12u); // always twelve, missing ones empty
    // The place in the list follows the number in the section name, so QuickButton_3 is at index 2
    // even though buttons 1 and 2 are not written.
    EXPECT_EQ(s.QuickButtonRecords[2].Msg, "回城");
    EXPECT_EQ(s.QuickButtonRecords[2].Cmd, (std::vector<std::string>{"/recall", "/rest"}));
    EXPECT_TRUE(s.QuickButtonRecords[4].Msg.empty());
    // List entries follow the same two rules as trigger messages: wildcards are converted, and an
    // R entry is taken as a regular expression.
    EXPECT_EQ(s.Enemys, (std::vector<std::string>{"山贼.*", "^土匪$"}));
    EXPECT_EQ(s.Fight_Room, (std::vector<std::string>{"树林"}));
    EXPECT_EQ(s.Follow, (std::vector<std::string>{"小明的跟班"}));
    // The count of this list is WupinNum in [Setting], not a key of its own section. The missing
    // Wupin2 leaves no empty entry between the two.
    EXPECT_EQ(s.Wupin, (std::vector<std::string>{"金.", "银.*"}));
    EXPECT_EQ(s.Nosell, (std::vector<std::string>{"时空传送贴"}));
    EXPECT_EQ(s.Goods, (std::vector<std::string>{"回城卷轴"}));
    EXPECT_EQ(s.Notar, (std::vector<std::string>{"店小二"}));
    // This list is kept as written: its stars are not turned into ".*".
    EXPECT_EQ(s.killer, (std::vector<std::string>{"*原样*"}));
    ASSERT_EQ(s.SeekPatterns.size(), 1u);
    // The names in brackets in the pattern become the variables, in the order they appear.
    // "[exp+total]" stands in the command and adds none.
    EXPECT_EQ(s.SeekPatterns[0].VarNames, (std::vector<std::string>{"time", "exp"}));
    EXPECT_EQ(s.SeekPatterns[0].Commands.size(), 1u);
    ASSERT_EQ(s.Filters.size(), 1u);
    EXPECT_EQ(s.Filters[0].Pattern, "【闲聊】.*");
    EXPECT_EQ(s.PreCmdDelay, 0);
    EXPECT_EQ(s.precmd, (std::vector<std::string>{"/tell 小明 hi", "give tie1"}));
}

class ScriptFileTable : public ::testing::TestWithParam<ScriptCase> {};

TEST_P(ScriptFileTable, LoadsAsWritten)
{
    const ScriptCase& c = GetParam();
    // Each row gets a folder of its own, so a file left out of a row, such as gone.ini, is really
    // absent.
    ScratchFolder folder(std::string("script_") + c.name);
    for (const auto& [file, text] : c.files)
        folder.Write(file, text);
    ScriptFile script;
    std::vector<std::string> bad;
    // Has to be set before Load, because bad patterns are reported while the file is being read.
    // The section, or section and key, comes first, then the pattern.
    script.BadPattern = [&](const std::string& where, const std::string& pattern) { bad.push_back(where + " " + pattern); };
    script.SetPath(folder.Path("top.ini"));
    ASSERT_TRUE(script.Load());
    c.check(script, bad);
}

const std::string kLongCommand(600, 'x');

INSTANTIATE_TEST_SUITE_P(
    Scripts, ScriptFileTable,
    ::testing::Values(
        ScriptCase{"AllSections", {{"top.ini", kWholeScript}}, CheckWholeScript},
        ScriptCase{"WindowsLineEnds",
                   {{"top.ini", [] {
                         // Built from the same text, so the two rows can differ only in their line
                         // ends.
                         std::string crlf;
                         for (char ch : kWholeScript)
                             crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
                         return crlf;
                     }()}},
                   CheckWholeScript},
        ScriptCase{"ChainAppendsAndAComeBackIsRefused",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=1", "sharescript=b.ini", "[Share_1]", "msg=甲", "cmd=/a",
                                       "[Enemys]", "Enemys_Num=1", "Enemys_1=狼"})},
                    {"b.ini", Lines({"[Setting]", "TrigerShareNum=1", "ClsTime=9", "sharescript=./top.ini", "[Share_1]",
                                     "msg=乙", "cmd=/b", "[Enemys]", "Enemys_Num=1", "Enemys_1=虎"})}},
                   [](const ScriptFile& s, const std::vector<std::string>&) {
                       // The second file names the first as "./top.ini", another spelling of a
                       // path already loaded. It still counts as the same file, which is what ends
                       // the loop after two files.
                       ASSERT_EQ(s.LoadedPaths.size(), 2u);
                       ASSERT_EQ(s.SharedTriggers.size(), 2u);
                       // Records of the chained file are added after those of the file that names
                       // it. The lists, such as Enemys, grow in the same order.
                       EXPECT_EQ(s.SharedTriggers[0].Msg, "甲");
                       EXPECT_EQ(s.SharedTriggers[1].Msg, "乙");
                       EXPECT_EQ(s.Enemys, (std::vector<std::string>{"狼", "虎"}));
                       // Only the second file sets this, so a setting can come from further down
                       // the chain.
                       EXPECT_EQ(s.ClsTime, 9);
                   }},
        ScriptCase{"ChainToAMissingFileEndsQuietly",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=1", "sharescript=gone.ini", "[Share_1]", "msg=甲", "cmd=/a"})}},
                   [](const ScriptFile& s, const std::vector<std::string>&) {
                       // Load has already returned true at this point: a missing link is not a
                       // failure and is not listed among the loaded paths.
                       EXPECT_EQ(s.LoadedPaths.size(), 1u);
                       EXPECT_EQ(s.SharedTriggers.size(), 1u);
                   }},
        ScriptCase{"LongLineIsCutWithoutHalfACharacter",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=甲",
                                       ("cmd=x" + std::string(509, '\x20') + "乙乙").c_str(), "tmr=7"})}},
                   [](const ScriptFile& s, const std::vector<std::string>&) {
                       ASSERT_EQ(s.SharedTriggers.size(), 1u);
                       ASSERT_EQ(s.SharedTriggers[0].Cmd.size(), 1u);
                       // The value starts with x and 509 spaces, which makes 510 bytes. Byte 511
                       // would be the first of the two bytes of 乙, so the cut is moved back by
                       // one.
                       EXPECT_EQ(s.SharedTriggers[0].Cmd[0].size(), 510u); // not 511: no half 乙
                       // The key after the long line is still read, so the part cut off is dropped
                       // and not taken for a line of its own.
                       EXPECT_EQ(s.SharedTriggers[0].Tmr, 7);
                   }},
        ScriptCase{"RepeatedKeys",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=1", "ClsTime=1", "clstime=2", "[Share_1]", "msg=甲", "cmd=/a",
                                       "MSG=乙", "tmr=5", "TMR=6"})}},
                   [](const ScriptFile& s, const std::vector<std::string>&) {
                       EXPECT_EQ(s.ClsTime, 1); // a [Setting] key is read once, the first
                       ASSERT_EQ(s.SharedTriggers.size(), 1u);
                       // MSG and TMR replace msg and tmr, so key names match whatever their case.
                       EXPECT_EQ(s.SharedTriggers[0].Msg, "乙"); // in a command section the later wins
                       EXPECT_EQ(s.SharedTriggers[0].Tmr, 6);
                   }},
        ScriptCase{"Gaps",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=3", "TrigerSetNum=3", "[Share_1]", "msg=甲", "[Share_3]",
                                       "msg=丙", "[Share_4]", "msg=丁", "[TrigerSet_1]", "KEY=一", "[TrigerSet_2]", "TrigerNum=1",
                                       "[Triger2_1]", "msg=x", "[TrigerSet_3]", "KEY=三", "TrigerNum=2", "[Triger3_2]", "msg=y"})}},
                   [](const ScriptFile& s, const std::vector<std::string>&) {
                       // The count is 3: Share_2 is not written and is skipped without leaving a
                       // blank record, and Share_4 lies beyond the count.
                       ASSERT_EQ(s.SharedTriggers.size(), 2u);
                       EXPECT_EQ(s.SharedTriggers[1].Msg, "丙");
                       // Set 2 has no KEY, so it is dropped together with its trigger.
                       ASSERT_EQ(s.TriggerSets.size(), 2u);
                       // Number keeps the number from the file. After a gap it differs from the
                       // index: set 3 is at index 1.
                       EXPECT_EQ(s.TriggerSets[1].Number, 3);
                       // This stays the count given in the file, although only one of the two
                       // triggers exists. Use the size of Triggers to know how many were found.
                       EXPECT_EQ(s.TriggerSets[1].TrigerNum, 2);
                       ASSERT_EQ(s.TriggerSets[1].Triggers.size(), 1u);
                       EXPECT_EQ(s.TriggerSets[1].Triggers[0].Section, "Triger3_2");
                   }},
        ScriptCase{"CountsEndWhatIsRead",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=1", "CircleNum=1", "HotKeyNum=1", "TrigerSetNum=1",
                                       "WupinNum=1", "[Share_1]", "msg=甲", "[Share_2]", "msg=乙", "[Share_01]", "msg=零",
                                       "[Circle_1]", "cmd=/c1", "[Circle_2]", "cmd=/c2", "[HotKey_1]", "Key=f1",
                                       "[HotKey_2]", "Key=f2", "[TrigerSet_1]", "KEY=一", "TrigerNum=1", "[Triger1_1]",
                                       "msg=a", "[Triger1_2]", "msg=b", "[TrigerSet_2]", "KEY=二", "[Enemys]",
                                       "Enemys_Num=1", "Enemys_1=狼", "Enemys_2=虎", "[Wupin]", "Wupin1=金", "Wupin2=银",
                                       "[Seek]", "Seek_Num=-1", "Seek_1=[a]", "[Filter]", "Filter_1=x", "[killer]",
                                       "killer_NUM=2", "killer_2=乙", "killer_3=丙", "[precmd]", "precmd_NUM=1",
                                       "precmd_1=/a", "precmd_2=/b"})}},
                   [](const ScriptFile& s, const std::vector<std::string>&) {
                       // "Share_01" doesn't count as Share_1: the number has to be written without
                       // a leading zero.
                       ASSERT_EQ(s.SharedTriggers.size(), 1u);
                       EXPECT_EQ(s.SharedTriggers[0].Msg, "甲");
                       ASSERT_EQ(s.CircleEntries.size(), 1u);
                       EXPECT_EQ(s.CircleEntries[0].Section, "Circle_1");
                       ASSERT_EQ(s.HotKeys.size(), 1u);
                       EXPECT_EQ(s.HotKeys[0].Msg, "112");
                       ASSERT_EQ(s.TriggerSets.size(), 1u);
                       ASSERT_EQ(s.TriggerSets[0].Triggers.size(), 1u);
                       EXPECT_EQ(s.TriggerSets[0].Triggers[0].Msg, "a");
                       EXPECT_EQ(s.Enemys, std::vector<std::string>{"狼"});
                       // WupinNum=1 in [Setting] cuts this list, just as the section's own count
                       // cuts the others.
                       EXPECT_EQ(s.Wupin, std::vector<std::string>{"金"});
                       // A count below zero reads nothing, even though Seek_1 is there.
                       EXPECT_TRUE(s.SeekPatterns.empty());
                       EXPECT_TRUE(s.Filters.empty()); // no count key: none
                       // The count limits the entry numbers, not how many entries are found: with
                       // 2, the missing killer_1 is skipped, killer_2 is read and killer_3 is not.
                       EXPECT_EQ(s.killer, std::vector<std::string>{"乙"});
                       EXPECT_EQ(s.precmd, std::vector<std::string>{"/a"});
                   }},
        ScriptCase{"BadPatternsAreNamedAndTheScriptStillLoads",
                   {{"top.ini", Lines({"[Setting]", "TrigerShareNum=2", "TrigerSetNum=1", "[Share_1]", "msg=R(abc", "cmd=/a",
                                       "[Share_2]", "msg=好", "cmd=/b", "[TrigerSet_1]", "KEY=R[", "TrigerNum=1", "[Triger1_1]",
                                       "msg=R)", "[Seek]", "Seek_Num=1", "Seek_1=[a]x[a]", "[Filter]", "Filter_Num=1",
                                       "Filter_1=R*x"})}},
                   [](const ScriptFile& s, const std::vector<std::string>& bad) {
                       // The reports come in the order shown: shared triggers, trigger sets with
                       // their triggers, then Seek and Filter. An R pattern is reported without
                       // its R. "[a]x[a]" is refused because it uses one variable name twice.
                       EXPECT_EQ(bad, (std::vector<std::string>{"[Share_1] (abc", "[TrigerSet_1] [", "[Triger1_1] )",
                                                                "[Seek] Seek_1 [a]x[a]", "[Filter] Filter_1 *x"}));
                       // A record with a bad pattern stays in the model with Compiled false, so
                       // its neighbours keep their places. Code that walks these lists has to look
                       // at the flag.
                       ASSERT_EQ(s.SharedTriggers.size(), 2u);
                       EXPECT_FALSE(s.SharedTriggers[0].Compiled);
                       EXPECT_TRUE(s.SharedTriggers[1].Compiled);
                       EXPECT_EQ(s.TriggerSets.size(), 1u);
                   }}),
    [](const ::testing::TestParamInfo<ScriptCase>& info) { return std::string(info.param.name); });

TEST(ScriptFile, HugeCountsReadOnlyWhatTheFileHolds)
{
    // Every count two thousand million (the largest one where it names a
    // section written), three real entries each: the load costs what the
    // file holds, not what the counts say.
    const char* const kHuge = "2000000000";
    std::string text = "[Setting]\n";
    // WupinNum is here because the [Wupin] section has no count of its own.
    for (const char* key : {"TrigerSetNum", "TrigerShareNum", "HotKeyNum", "CircleNum", "WupinNum"})
        text += std::string(key) + "=" + kHuge + "\n";
    // One body serves three kinds of section: the shared triggers take their Msg from msg, the hot
    // keys take theirs from Key.
    for (const char* section : {"Share_", "Circle_", "HotKey_"})
        for (const char* n : {"1", "2", "7"})
            text += std::string("[") + section + n + "]\nmsg=m" + n + "\ncmd=/c" + n + "\nKey=k" + n + "\n";
    // 2147483647 is the largest 32-bit int, so a loop that counts up to and including it would
    // overflow its counter. It is used as a trigger count and as the number of a section that
    // exists.
    text += "[TrigerSet_1]\nKEY=一\nTrigerNum=2147483647\n[Triger1_1]\nmsg=a\n[Triger1_9]\nmsg=b\n"
            "[Triger1_2147483647]\nmsg=c\n[TrigerSet_2]\nKEY=二\n[TrigerSet_2000000000]\nKEY=末\n";
    const std::pair<const char*, const char*> lists[] = {
        {"Enemys", "Enemys_Num"}, {"Fight_Room", "Fight_NUM"}, {"Follow", "Follow_NUM"}, {"Nosell", "Nosell_NUM"},
        {"Notar", "Notar_NUM"},   {"Goods", "Goods_Num"},      {"Seek", "Seek_Num"},     {"killer", "killer_NUM"},
        {"precmd", "precmd_NUM"}, {"Filter", "Filter_Num"},    {"Wupin", nullptr},
    };
    for (const auto& [section, count] : lists) {
        // The entry prefix comes from the count key and not from the section: "Fight_NUM" gives
        // "Fight_", although the section is Fight_Room. Wupin has neither a count key here nor an
        // underscore.
        const std::string prefix = count ? std::string(count).substr(0, std::string(count).find('_') + 1) : "Wupin";
        text += std::string("[") + section + "]\n" + (count ? std::string(count) + "=" + kHuge + "\n" : "");
        for (const char* n : {"1", "5", "2000000000"})
            text += prefix + n + "=e" + n + "\n";
    }
    ScratchFolder folder("script_huge");
    // The callable below holds a share of its own, so the script stays alive if the load is still
    // running when the test gives up.
    auto script = std::make_shared<ScriptFile>();
    script->SetPath(folder.Write("top.ini", text));
    ASSERT_TRUE(FinishesWithin(std::chrono::seconds(1), [script] { script->Load(); }))
        << "the load did not end within a second";

    auto messages = [](const std::vector<CommandRecord>& records) {
        std::vector<std::string> out;
        for (const CommandRecord& r : records)
            out.push_back(r.Msg);
        return out;
    };
    EXPECT_EQ(messages(script->SharedTriggers), (std::vector<std::string>{"m1", "m2", "m7"}));
    ASSERT_EQ(script->CircleEntries.size(), 3u);
    EXPECT_EQ(script->CircleEntries[2].Section, "Circle_7");
    // A key name without a code comes back in capitals, so "k7" gives "K7". It also shows that Msg
    // was taken from Key and not from msg.
    EXPECT_EQ(messages(script->HotKeys), (std::vector<std::string>{"K1", "K2", "K7"}));
    ASSERT_EQ(script->TriggerSets.size(), 3u);
    EXPECT_EQ(script->TriggerSets[2].Number, 2000000000);
    EXPECT_EQ(script->TriggerSets[0].TrigerNum, 2147483647);
    EXPECT_EQ(messages(script->TriggerSets[0].Triggers), (std::vector<std::string>{"a", "b", "c"}));
    const std::vector<std::string> entries{"e1", "e5", "e2000000000"};
    // Only the lists of plain strings can be compared with the entries directly. Seek and Filter
    // hold records, so their sizes are checked below.
    for (const auto* list : {&script->Enemys, &script->Fight_Room, &script->Follow, &script->Nosell, &script->Notar,
                             &script->Goods, &script->killer, &script->precmd, &script->Wupin})
        EXPECT_EQ(*list, entries);
    EXPECT_EQ(script->SeekPatterns.size(), 3u);
    EXPECT_EQ(script->Filters.size(), 3u);
}

TEST(ScriptFile, OnlyARegularFileIsAScript)
{
    // A pipe would block the load for good and a folder holds no script:
    // neither is read, at the top or in the chain.
    ScratchFolder folder("script_special");
    ASSERT_EQ(::mkfifo(folder.Path("pipe.ini").c_str(), 0600), 0);
    std::filesystem::create_directories(folder.Path("dir.ini"));
    const std::string chain = Lines({"[Setting]", "TrigerShareNum=1", "sharescript=pipe.ini", "[Share_1]", "msg=甲"});
    folder.Write("top.ini", chain);
    folder.Write("to-dir.ini", Lines({"[Setting]", "sharescript=dir.ini"}));
    // The last column is the number of loaded paths. A pipe or folder as the top script makes the
    // load fail with none, but as a link in the chain it is passed over and the top file still
    // counts.
    const struct {
        const char* top;
        bool loads;
        std::size_t files;
    } cases[] = {{"pipe.ini", false, 0}, {"dir.ini", false, 0}, {"top.ini", true, 1}, {"to-dir.ini", true, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.top);
        // A new object for each row, so that no path from an earlier load is counted. The flag is
        // shared for the same reason as the script: the load may outlast the test.
        auto script = std::make_shared<ScriptFile>();
        auto loaded = std::make_shared<bool>(false);
        script->SetPath(folder.Path(c.top));
        ASSERT_TRUE(FinishesWithin(std::chrono::seconds(1), [script, loaded] { *loaded = script->Load(); }))
            << "the load did not end within a second";
        EXPECT_EQ(*loaded, c.loads);
        EXPECT_EQ(script->LoadedPaths.size(), c.files);
    }
}

TEST(ScriptFile, UnreadableTopScriptKeepsTheOldModel)
{
    ScratchFolder folder("script_reload");
    const std::string path = folder.Write("a.ini", Lines({"[Setting]", "TrigerShareNum=1", "[Share_1]", "msg=甲"}));
    ScriptFile script;
    script.SetPath(path);
    ASSERT_TRUE(script.Load());
    std::filesystem::remove(path);
    EXPECT_FALSE(script.Load());
    // The trigger of the first load is still there, so a load that can't open its top file must
    // fail before it clears the model.
    EXPECT_EQ(script.SharedTriggers.size(), 1u);
}

TEST(ScriptFile, NameAndIdKeepTheirValueForThePlaceholderForms)
{
    ScratchFolder folder("script_names");
    ScriptFile script;
    // Set by hand before the first load, to stand for values already known to the program.
    script.Name = "早先";
    script.ID = "5";
    // One object goes through all three forms in turn: the placeholder itself, the filler values
    // 名字 and 0, and no key at all. If one of them overwrote the values, the later rows would fail
    // too.
    for (const char* lines : {"Name=$Name\nID=$ID\n", "Name=名字\nID=0\n", ""}) {
        SCOPED_TRACE(lines);
        script.SetPath(folder.Write("a.ini", std::string("[Setting]\n") + lines));
        ASSERT_TRUE(script.Load());
        EXPECT_EQ(script.Name, "早先");
        EXPECT_EQ(script.ID, "5");
        // No form sets TransObj, so it has its default, the word that stands in for $tie.
        EXPECT_EQ(script.TransObj, "tie");
    }
}

TEST(ParseKeyName, Table)
{
    // Names match in any case, and the codes come back as decimal text: f5 is four above F1, so
    // 112 + 4 = 116. Text that is no known name comes back in capitals, as Ctrl does, and a code
    // such as 65 stays as it is.
    const std::pair<const char*, const char*> cases[] = {
        {"f5", "116"}, {"num3", "99"}, {"←", "37"},  {"a", "65"},        {"65", "65"},   {"1", "1"},
        {"F13", "F13"}, {"Ctrl", "CTRL"}, {"", ""}, {"pagedown", "34"}, {"F1", "112"}, {"0", "48"},
    };
    for (const auto& [name, code] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ParseKeyName(name), code);
    }
}

} // namespace

}  // namespace pellor
