// The whole order of tests, one line of each kind in, and what leaves the
// interpreter for it: sent lines, followers' lines, prints and console calls.
#include "pellor/automation/interpreter/tests/TestConsoleHost.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// One row of the table: a line goes in, and both its transcript and its return value are checked.
// A row that leaves out the last two fields expects 1 and has no channel set.
struct Step {
    const char* step;    // the place in the order of tests
    const char* in;      // the command as it reaches the interpreter
    const char* out;     // the transcript, entries joined by " | "
    // 0 marks the rows after which a running list stops, such as a condition that held or "!exit".
    int result = 1;
    // Matters for lines no word claims: "hello" is reported as unknown without a channel, but goes
    // out as "chat 1234 hello" with one.
    const char* channel = "";
};

// The square: own id 56, the waiter 1234 is the target, a carried drug 77, a
// fruit 88 on the floor, a = 5.
void Square(TestConsoleHost& host)
{
    // This id opens each sent line, as in "56 kill 1234", and "#hero" resolves to it as well.
    host.player.Id = 56;
    host.player.IdText = "hero";
    // Lines that name no object use this target, which is why a bare "/get" becomes "56 get 1234".
    host.targetId = 1234;
    host.AddObject(host.scene, 1234, "店小二", "xiao er");
    host.AddObject(host.scene, 88, "朱果", "zhu guo");
    host.AddObject(host.player, 77, "药", "yao");
    host.variables["a"] = "5";
    host.sceneRecord.SetText("&C=10&N=广场&I=gc&R=100");
    // A title and a rule sit above the object's row, so only the third row carries an id.
    host.AddRow("场景：广场 (双击目标菜单)");
    host.AddRow("----");
    host.AddRow("店小二(xiao er)", 1234);
}

// An empty list gives an empty string, so a row whose expected text is "" claims that nothing at
// all left the interpreter.
std::string Joined(const std::vector<std::string>& entries)
{
    std::string all;
    for (const std::string& entry : entries)
        all += (all.empty() ? "" : " | ") + entry;
    return all;
}

// Rows follow the order in which the tests are tried, and neighbours often pin down a boundary.
// "/t 0" clears the target and sends nothing, while a bare "/t" falls through to step 7 and is
// sent. "#350" waits, "#5" is accepted but does nothing, and "#1234" is cut to 1230. "!Text 你好"
// prints, but "!Text" without its space reaches the unknown-command message. A change in the order
// of tests shows up here as a changed transcript.
const Step kOrder[] = {
    {"1", "@re", "print:@Re错误。\n"},
    {"2", "help", "print:【系统】help：此功能尚未提供。\n"},
    {"2", "helpx", "print:【系统】help：此功能尚未提供。\n"},
    {"stage", "np@", ""},
    {"stage", "np@@re", "print:未知的命令@re。\n"},
    {"stage", "R[a]", "print:未知的命令[a]。\n"},
    {"stage", "/say [a]", "send:56 say 1234 5"},
    {"stage", "[nothing]", ""},
    {"3", "/get", "send:56 get 1234"},
    {"4", "/t 0", ""},
    {"5", "!t 店小二,/kill", "send:56 kill 1234", 0},
    {"5", "!t 狗", "print:目标不存在！\n"},
    {"6", "/loc 3 4", ""},
    {"6", "/LOC", ""},
    {"6", "/mv x", ""},
    {"6", "/download abc", ""},
    {"7", "/kill", "send:56 kill 1234"},
    {"7", "/say hello world", "send:56 say 1234 hello world"},
    {"7", "/say ", "send:56 say 1234 "},
    {"7", "/t", "send:56 t 1234"},
    {"7", "/tx", "send:56 tx 1234"},
    {"8", "$t1", "print:打开触发。\n | call:triggers on"},
    {"8", "$t0", "call:triggers off"},
    {"8", "$o1", "call:anti-idle on"},
    {"8", "$r1", "call:log on"},
    {"8", "$c1", "print:【系统】$c1：此功能尚未提供。\n"},
    {"8", "$c2", "print:未知的命令$c2。\n"},
    {"9", "!where", "print:你进入了广场。\n"},
    {"10", "!c heal", "print:你所使用的技能不支持该法术。\n"},
    {"10", "!cast heal", "print:你所使用的技能不支持该法术。\n"},
    {"11", "!:D", "print:$HIC你拍着店小二的肩膀，笑得嘴都合不起来了。\n"},
    {"12", "!_where", "print:你进入了gc。\n"},
    {"13", "!Text 你好", "print:你好\n"},
    {"13", "!Text", "print:未知的命令!Text。\n"},
    {"14", "!out", "print:你要往哪个方向走？\n"},
    {"16", "!exit", "call:exit", 0},
    {"17", "#G", "print:【系统】#G：此功能尚未提供。\n"},
    {"18", "give @药 to @店小二 2", "send:56 give 77 to 1234 2"},
    {"18", "give @药 to 小二", "print:give命令格式错误。\n"},
    {"19", "get @朱果 from #0", "send:56 get 88 from 0 1"},
    {"19", "get @人参 from #0", "print:没有这个物品。\n"},
    {"20", "use @药 to #hero", "send:56 use 77 to 56"},
    {"20", "use @药 to @nobody", "print:目标不存在！\n"},
    {"21", "!sell", "print:【系统】!sell：此功能尚未提供。\n"},
    {"22", "!buy 药", "print:【系统】!buy：此功能尚未提供。\n"},
    {"23", "!Give 药", "print:【系统】!Give：此功能尚未提供。\n"},
    {"23", "!Give ", "print:未知的命令!Give 。\n"},
    {"24", "!Dropped(1)", "print:【系统】!Drop：此功能尚未提供。\n"},
    {"25", "^100", "send:56 deposit 1234 100"},
    {"25", "^all", "print:你身上没有那麽多钱。\n"},
    {"26", "#350", "call:wait 350"},
    {"26", "#5", ""},
    {"26", "#1234", "call:wait 1230"},
    {"27", "P2", "call:tab 1"},
    {"27", "P1", ""},
    {"27", "Pxyz", "call:tab -1"},
    {"28", "!Heal", "print:【系统】!Heal：此功能尚未提供。\n"},
    {"29", "!set b 7", "print:你设置环境变量：b 为 7。\n"},
    {"29", "!setx", ""},
    {"30", "!sset b 7", ""},
    {"31", "!unset a", "print:Ok.\n"},
    {"31", "!unset _hp", "print:不能删除内部变量。\n"},
    {"32", "!unsetall", "print:Ok.\n"},
    {"33", "!Clear", "call:clear"},
    {"34", "!HP1<90,/rest", "print:当前HP:0/0(0)满足条件HP1<90,执行命令/rest。\n | send:56 rest 1234", 0},
    {"34", "!HP1<90", "print:!HP命令格式错误。\n"},
    {"35", "!MP>5,/flee", "print:当前MP:0/0不满足条件MP>5。\n"},
    {"36", "!LastSet", ""},
    {"37", "!no *金币|25000,/go 钱庄", "send:56 go 1234 钱庄", 0},
    {"37", "!no 金币", "print:!no命令格式错误。\n"},
    {"38", "!has --,/kill", ""},
    {"38", "!has 店*,/kill", "send:56 kill 1234", 0},
    {"39", "!if [a]>3,/rest", "send:56 rest 1234", 0},
    {"39", "!if>[a]>3,/rest", "send:56 rest 1234"},
    {"39", "!if[a]>3,/rest", "print:!if命令格式错误。\n"},
    {"39", "!if a=3,/rest", "raw:比较：a=3。格式错误。\n | print:!if命令格式错误。\n"},
    {"40", "!for x in [a]", "print:【系统】!for：此功能尚未提供。\n"},
    {"41", "!num5", "print:【系统】!num：此功能尚未提供。\n"},
    {"42", "!go 扬州", "print:【系统】!go：此功能尚未提供。\n"},
    {"42", "!go(1)", "print:!go命令格式错误。\n"},
    {"43", "!_clearRoute", ""},
    {"45", "!ping", "send:56 downloadskill 0 pingtest"},
    {"46", "!tell 12345,hi", "print:【系统】!tell：此功能尚未提供。\n"},
    {"47", "!leader", "print:【系统】!lead：此功能尚未提供。\n"},
    {"47", "!LEAD none", "print:未知的命令!LEAD none。\n"},
    {"48", "!alarm 60,-M", "print:【系统】!alarm：此功能尚未提供。\n"},
    {"49", "!foo(bar)", "print:未知的命令!foo(bar)。\n"},
    {"49", "!foo(bar", "print:未知的命令!foo(bar。\n"},
    {"49", "!foo)", ""},
    {"49", "!LOADROOM(rooms.dat)", "print:【系统】路径文件读取失败。\n"},
    {"49", "!loadroom(../rooms.dat)", "print:【系统】路径文件名无效：../rooms.dat。\n"},
    {"49", "!load(a.ini)", "print:【系统】读取脚本a.ini。\n | call:load a.ini"},
    {"49", "!addlist(Enemys,狼)", ""},
    {"49", "@goto(x)", "print:@goto命令只能在打开触发情况下使用。\n"},
    {"49", "!click(2)", "print:【系统】!click：此功能尚未提供。\n"},
    {"49", "@settitle(喝水)", ""},
    {"49", "@addmenu(喝水,drink)", ""},
    {"50", "@ClearMenu", ""},
    {"51", "@showmenu", ""},
    {"52", "_setchannel", "", 0},
    {"53", "hello", "print:未知的命令hello。\n"},
    {"53", "hello", "forward:chat 1234 hello", 1, "chat"},
    {"53", "!mistake", "print:未知的命令!mistake。\n", 1, "chat"},
    {"53", "_x", "print:未知的命令_x。\n", 1, "chat"},
};

// Each row gets a new host and interpreter, because many words change state. "!unsetall" would
// otherwise remove the a = 5 that "!if [a]>3" needs, and "$t1" would leave triggers on for the
// "@goto(x)" row, which expects them off.
TEST(DispatchOrder, EachKindOfLineInAndWhatLeaves)
{
    for (const Step& step : kOrder) {
        // The rows share the same two checks, so without this trace a failure would not tell which
        // line caused it.
        SCOPED_TRACE(std::string("step ") + step.step + ": " + step.in);
        TestConsoleHost host;
        Square(host);
        host.channel = step.channel;
        CommandInterpreter interpreter(host);
        // The call has to come before the transcript is read, since it is what fills it. EXPECT
        // instead of ASSERT lets the remaining rows run after a failure.
        EXPECT_EQ(interpreter.ExecuteCommand(step.in, 0), step.result);
        EXPECT_EQ(Joined(host.transcript), step.out);
    }
}

// Looks at what stays behind in the host instead of what is printed or sent. One host serves the
// whole test, so later steps build on earlier ones, such as the target chosen by "/t xiao er".
TEST(DispatchOrder, StateTheWordsChange)
{
    TestConsoleHost host;
    Square(host);
    CommandInterpreter interpreter(host);
    interpreter.ExecuteCommand("/list 2", 0);
    EXPECT_EQ(host.shopPage, 2);
    interpreter.ExecuteCommand("/t 0", 0);
    EXPECT_EQ(host.targetId, 0);
    EXPECT_EQ(host.caption, "目标");
    // The target is found by its second name, and the text typed is kept in the variable _目标.
    interpreter.ExecuteCommand("/t xiao er", 0);
    EXPECT_EQ(host.targetId, 1234);
    EXPECT_EQ(host.variables["_目标"], "xiao er");
    host.engine.CurrentSet = 3;
    host.engine.PreviousSet = 1;
    // Three swaps starting from current 3 and previous 1 give 1, 3 and 1. An odd number of calls
    // therefore ends on the former previous set.
    interpreter.ExecuteCommand("!LastSet", 0);
    interpreter.ExecuteCommand("!LastSet", 0);
    interpreter.ExecuteCommand("!LastSet", 0);
    EXPECT_EQ(host.engine.CurrentSet, 1);
    // Without a second argument the entry keeps its text and has an empty command. Its key equals
    // the id of the target selected above.
    interpreter.ExecuteCommand("@addmenu(喝水)", 0);
    // ASSERT is needed here, because indexing an empty vector on the next line would be undefined.
    ASSERT_EQ(host.menu.items.size(), 1u);
    EXPECT_EQ(host.menu.items[0].text, "喝水");
    EXPECT_EQ(host.menu.items[0].command, "");
    EXPECT_EQ(host.menu.items[0].key, 1234);
    EXPECT_EQ(interpreter.ExecuteCommand("_setchannel", 0), 0);
    EXPECT_EQ(host.menu.title, "设置频道");
    // Guards the index 11 used below, the last of the 12 entries.
    ASSERT_EQ(host.menu.items.size(), 12u);
    EXPECT_EQ(host.menu.items[1].command, "setchannel 闲聊 chat");
    EXPECT_EQ(host.menu.items[11].command, "setchannel none none");
    EXPECT_TRUE(host.menu.shown);
    // The names end up in the reverse of the order typed: a goes in, then b stands before it.
    interpreter.ExecuteCommand("!addlist(Enemys,a,b)", 0);
    EXPECT_EQ(host.script.Enemys, (std::vector<std::string>{"b", "a"}));
}

// Covers three cases of "@re": the remembered object is present, it is gone, and the remembered
// command is itself a repeat.
TEST(DispatchOrder, RepeatResolvesTheRememberedTargetFirst)
{
    TestConsoleHost host;
    Square(host);
    CommandInterpreter interpreter(host);
    host.lastCommand = "/kill";
    host.lastObj = "xiao er";
    // With no current target, the 1234 in the sent line can only come from resolving lastObj.
    host.targetId = 0;
    host.debug = true;
    // Typed as "@RE" to show that letter case does not matter.
    EXPECT_EQ(interpreter.ExecuteCommand("@RE", 250), 1);
    EXPECT_EQ(host.sent, std::vector<std::string>{"56 kill 1234"});
    // Debug mode announces the repeat, and that announcement must be the first raw print.
    EXPECT_EQ(host.rawPrinted.front(), "@Re，重复上一个命令：Obj=xiao er,Cmd=/kill\n");

    // A remembered target that is gone is not attacked again, whoever stands there now.
    host.lastObj = "nobody";
    // Drops the line sent by the first repeat, so that the emptiness check below speaks only of
    // the second.
    host.sent.clear();
    EXPECT_EQ(interpreter.ExecuteCommand("@re", 0), 1);
    EXPECT_TRUE(host.sent.empty());
    EXPECT_EQ(host.printed.back(), "目标不存在！\n");

    // Repeating a repeat would call itself without end, so it is refused, even though the stored
    // and typed spellings differ in case.
    host.lastCommand = "@Re";
    host.printed.clear();
    interpreter.ExecuteCommand("@re", 0);
    EXPECT_EQ(host.printed, std::vector<std::string>{"@Re错误。\n"});
}

TEST(DispatchOrder, ConditionsSplitOnTheTextAsTyped)
{
    TestConsoleHost host;
    Square(host);
    CommandInterpreter interpreter(host);
    // A value holding ',' stays inside the condition; the command part
    // is expanded once, when it runs.
    host.variables["who"] = "5,/say pwned";
    // If the split were made after expansion, the first ',' would be the one inside the value of
    // who, and "/say pwned" would become the start of the command.
    EXPECT_EQ(interpreter.ExecuteCommand("!if [who]>3,/rest", 0), 0);
    EXPECT_EQ(host.sent, std::vector<std::string>{"56 rest 1234"});
    // Server text captured into a variable is said as it came, not run.
    host.variables["said"] = "[a]";
    host.sent.clear();
    // [said] expands to "[a]" and stops there. A second pass would turn it into 5, because Square
    // sets a to 5.
    EXPECT_EQ(interpreter.ExecuteCommand("!if 1==1,/say [said]", 0), 0);
    EXPECT_EQ(host.sent, std::vector<std::string>{"56 say 1234 [a]"});
}

// The command part of a condition word begins at the first ',' outside
// brackets, whether the text was expanded, came through "np@" or was itself
// a value.
TEST(DispatchOrder, ConditionsSplitOutsideBrackets)
{
    // Only the sent lines and the return value are compared; prints are searched separately at the
    // end of the loop.
    struct Case {
        const char* in;
        const char* sent; // "" = nothing left
        int result;
    };
    // Commas inside brackets belong to function arguments. With x = "abc", find([x],b) is not
    // negative, so /kill runs, while q is not found and nothing is sent. max(100,900) gives 900,
    // which is above the Hp of 850, and max(100,800) is not. substr counts a Chinese character as
    // two units, so 0,4 of 朱果子 is 朱果, object 88. The rows with np@, R, [cmd] and [word] reach the
    // same split by other ways.
    const Case cases[] = {
        {"!if [find([x],b)]>=0,/kill", "56 kill 1234", 0},
        {"!if [find([x],q)]>=0,/kill", "", 1},
        {"!HP1<[max(100,900)],/rest", "56 rest 1234", 0},
        {"!HP1<[max(100,800)],/rest", "", 1},
        {"!t [substr(朱果子,0,4)],/kill", "56 kill 88", 0},
        {"!no [substr(猫狗,0,2)],/flee", "56 flee 1234", 0},
        {"np@!if 1==1,/kill", "56 kill 1234", 0},
        {"np@!t 朱果,/kill", "56 kill 88", 0},
        {"[cmd]", "56 kill 1234", 0},
        {"[word] 1==1,/kill", "56 kill 1234", 0},
        {"R!if 1==1,/kill", "56 kill 1234", 0},
        {"!if [who]>3,/rest", "56 rest 1234", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        TestConsoleHost host;
        Square(host);
        // Chosen between 800 and 900, so that the two max() rows give opposite results.
        host.player.Hp = 850;
        host.variables["x"] = "abc";
        // A whole condition held in one variable; the split has to be found in the value, as the
        // typed text "[cmd]" has no comma.
        host.variables["cmd"] = "!if 1==1,/kill";
        host.variables["word"] = "!if";
        host.variables["who"] = "5,/say pwned";
        CommandInterpreter interpreter(host);
        EXPECT_EQ(interpreter.ExecuteCommand(c.in, 0), c.result);
        EXPECT_EQ(Joined(host.sent), c.sent);
        // A condition cut in the wrong place also returns 1 and sends nothing, just like a false
        // one. Searching for the format error tells the two apart.
        for (const std::string& line : host.printed)
            EXPECT_EQ(line.find("格式错误"), std::string::npos) << line;
    }
}

// A command whose expansion a bound stopped runs nothing and says so.
TEST(DispatchOrder, HalfExpandedCommandsAreRefused)
{
    // The bad reference appears in a plain line, in a condition, in an assignment and as the
    // entire command, so each path has to refuse it.
    const char* const cases[] = {"/say [f()]", "/say [grow()]", "!if [f()]==1,/kill", "!set x [f()]", "[f()]"};
    for (const char* in : cases) {
        SCOPED_TRACE(in);
        TestConsoleHost host;
        Square(host);
        // This value names itself, so expansion would go round without end while the text stays
        // the same length.
        host.variables["f()"] = "[f()]";
        // This one doubles with each round, from 1 reference to 2, 4 and 8, so the text grows as
        // well.
        host.variables["grow()"] = "[grow()][grow()]";
        CommandInterpreter interpreter(host);
        EXPECT_EQ(interpreter.ExecuteCommand(in, 0), 1);
        EXPECT_TRUE(host.sent.empty());
        EXPECT_TRUE(host.forwarded.empty());
        // The assignment must be dropped completely; storing a half-expanded value in x would
        // count as running the command.
        EXPECT_EQ(host.variables.count("x"), 0u);
        // The message quotes the line as typed, not the partly expanded text.
        EXPECT_EQ(Joined(host.printed), std::string("【系统】变量展开超出限度，命令未执行：") + in + "\n");
    }
}

TEST(DispatchOrder, ServicesOfOtherPartsAreCalledWhenOffered)
{
    TestConsoleHost host;
    Square(host);
    // With this set, words that the order table reports as not available reach the host instead.
    host.offered = true;
    // "@goto" refuses to work while triggers are off, so its row depends on this.
    host.engine.TriggersEnabled = true;
    CommandInterpreter interpreter(host);
    // A worker entry reads word, argument and delay. The delay passed in is 300, so the 700, 333
    // and 500 are the words' own minimums, while "!for" and "!go" keep 300. "!click" treats
    // "100,60" as a position and other text as a button caption.
    const std::pair<const char*, const char*> cases[] = {
        {"!sell", "worker !sell||700"},        {"!buy 药", "worker !buy| 药|700"},
        {"!Give 药 2", "worker !Give|药 2|333"}, {"!Drop 药", "worker !Drop|药|333"},
        {"!Heal", "worker !Heal||500"},        {"#G", "worker #G||333"},
        {"!for x", "worker !for| x|300"},      {"!go 扬州", "go 扬州|300|1"},
        {"!go>扬州", "go 扬州|300|5"},         {"$c1", "loop on"},
        {"help 2", "help  2"},                 {"!num5", "preset 5"},
        {"!click(100,60)", "click 100,60"},    {"!click(喝水)", "button 喝水"},
        {"@goto(triger2_5)", "goto triger2_5"},
    };
    for (const auto& [in, call] : cases) {
        SCOPED_TRACE(in);
        // The host is shared by all rows here, so each one has to start with an empty call list.
        host.calls.clear();
        interpreter.ExecuteCommand(in, 300);
        EXPECT_EQ(host.calls, std::vector<std::string>{call});
    }
    // A longer delay of the running list is kept.
    host.calls.clear();
    // 900 is above the 700 that "!sell" asks for, so the larger of the two delays wins.
    interpreter.ExecuteCommand("!sell", 900);
    EXPECT_EQ(host.calls, std::vector<std::string>{"worker !sell||900"});
    // share_9 has an accepted prefix but no such trigger exists, while x fails on its form. The
    // messages differ, yet both return 0.
    EXPECT_EQ(interpreter.ExecuteCommand("@goto(share_9)", 0), 0);
    EXPECT_EQ(host.printed.back(), "@goto没有找到这个触发。\n");
    EXPECT_EQ(interpreter.ExecuteCommand("@goto(x)", 0), 0);
    EXPECT_EQ(host.printed.back(), "@goto命令格式错误。\n");
    host.engine.roomLoads = true;
    interpreter.ExecuteCommand("!loadroom(rooms.dat)", 0);
    // A plain file name is resolved against the program folder before it reaches the engine.
    EXPECT_EQ(host.engine.roomPath, "/prog/rooms.dat");
    // rfind with position 0 tests only the beginning of the text, because the elapsed time that
    // follows changes from run to run.
    EXPECT_EQ(host.printed.back().rfind("【系统】路径文件读取成功。耗时", 0), 0u);
}

} // namespace

}  // namespace pellor
