/*
 * Turns the text after "help" into the texts to print. For decides between the contents page, a
 * numbered word page, a topic page and an error line. Word pages are rendered from constant
 * tables, while topic pages come from a list of predicate and builder pairs that is created on
 * first use and searched from the front. The two sources are independent, so a new command needs
 * an entry in each to be both listed and explained. Markers such as $YEL and $COM are left in the
 * texts as they are.
 */
#include "pellor/automation/help/HelpText.h"

#include "pellor/automation/interpreter/CommandText.h"

#include <cstdlib>
#include <functional>
#include <utility>

namespace pellor {

namespace {

// Both pointers refer to string literals, which live as long as the program, so nothing here is
// owned or freed.
struct Word {
    const char* word;
    const char* description;
};

// Entries are shown in the order written here. The word is only display text: "!outN" is a listed
// form, while the matching topic is found by its own predicate in Topics.
const std::vector<Word> kPage1 = {
    {"!buy", "购买物品"}, {"!Clear", "清屏"}, {"!Drop", "向容器或场景中丢下东西"}, {"!exit", "关闭客户端"},
    {"!Give", "给东西"}, {"!has", "判断当前标签页是否存在特定物品,然后执行命令"}, {"!Heal", "自动疗伤"},
    {"!HP1", "根据当前HP值执行命令"}, {"!HP2", "根据当前HP上限值执行命令"}, {"!if", "根据判别表达式执行命令"},
    {"!Load", "载入脚本"}, {"!MP", "根据MP值执行命令"}, {"!no", "判断当前标签页是否不存在特定物品,然后执行命令"},
    {"!sell", "出售物品"}, {"!set", "设置机器人内部的环境变量"}, {"!sset", "静默版本的!set"},
    {"!unset", "删除机器人内部的环境变量"}, {"!unsetall", "删除机器人内部全部的环境变量"},
    {"!Text", "将文字显示到文本框中"}, {"!where", "重新显示你进入了xx的提示信息"}, {"!LastSet", "回上一个触发的分区"},
    {"!Click", "模拟点击弹出对话框"}, {"!Num", "预先决定弹出数字输入框的数值"}, {"!ping", "测试服务器的延迟"},
    {"!Tip", "在托盘中弹出气泡提示"}, {"!R", "记录内容到文件"}, {"!go", "自动寻路到目的地"}, {"!outN", "走第N个出口"},
    {"!Addlist", "动态增加列表"}, {"!Dellist", "动态删除列表"}, {"!cast", "智能的施法命令"},
    {"!:D", "/:D命令的内部版本"}, {"!loadroom", "载入寻路文件"}, {"!for", "循环一定次数或遍历一个数组"},
};

const std::vector<Word> kPage2 = {
    {"@@", "根据Goods列表寻找目标"}, {"@E", "根据Fight_room列表寻找目标"}, {"@n", "指向场景中的第n个目标"},
    {"@Re", "重复上一个命令"}, {"--", "根据Enemys列表寻找目标"}, {"-=", "根据Enemys列表反向寻找目标"},
    {"-xxx", "根据xxx的表达式寻找目标"}, {"#1", "选择战斗中对面战队第一个敌人"}, {"#2", "选择战斗中对面战队第二个敌人"},
    {"#3", "选择战斗中对面战队第三个敌人"}, {"#4", "选择战斗中对面战队第四个敌人"}, {"#5", "选择战斗中本方战队第一个队友"},
    {"#6", "选择战斗中本方战队第二个队友"}, {"#7", "选择战斗中本方战队第三个队友"}, {"#8", "选择战斗中本方战队第四个队友"},
    {"#n", "暂停n毫秒"}, {"#G", "在战斗中进行拾取,拾取完成发送逃跑命令直到脱离战斗"}, {"$c0", "关闭施法"},
    {"$c1", "打开施法"}, {"$r0", "关闭记录"}, {"$r1", "打开记录"}, {"$t0", "关闭触发"}, {"$t1", "打开触发"},
    {"$o0", "关闭防掉"}, {"$o1", "打开防掉"}, {"$p0", "关闭队长模式"}, {"$p1", "打开队长模式"},
    {"^all", "存入身上所有金币"}, {"^n", "存入数量n的金币"},
};

const std::vector<Word> kPage3 = {
    {"get", "从容器中拿出东西"}, {"give", "给东西"}, {"use", "对某个目标使用东西"}, {"P1", "把标签页切换到场景"},
    {"P2", "把标签页切换到携带"}, {"P3", "把标签页切换到状态"}, {"P4", "把标签页切换到技能"}, {"help", "显示本帮助"},
};

const std::vector<Word> kPage4 = {
    {"seek", "在文字中捕获数字储存在变量中"}, {"$ID", "通配符,替换为脚本中设置的ID"},
    {"$Name", "通配符,替换为脚本中设置的Name"}, {"notar", "搜索列表对象时排除的列表"},
    {"precmd", "载入脚本时候自动执行的命令列表"}, {"&&", "逻辑判断“且”"}, {"||", "逻辑判断“或”"},
};

const std::vector<Word> kPage5 = {
    {"[变量]", "在命令中使用变量值"}, {"数组", "规定用西文逗号隔开的变量值为数组"},
    {"三元运算符", "判断条件计算表达式值的特殊格式"}, {"_EXP", "用于经验统计"}, {"_mp", "当前的内力值"},
    {"_maxmp", "最大内力值"}, {"_hp", "当前气血值"}, {"_effhp", "气血上限"}, {"_maxhp", "最大气血值"},
    {"_follow", "检测队友到场的数量"}, {"substr", "字符串处理函数,获取子串"}, {"len", "字符串处理函数,计算字符串长度"},
    {"find", "字符串处理函数,查找字符串位置"}, {"count", "统计身上物品数量的函数"}, {"equip", "返回装备状态的函数"},
    {"skill", "返回技能等级的函数"}, {"enabled", "返回技能准备情况的函数"},
    {"teamcount", "返回战队人数和自己所在战队的函数"}, {"has", "判断场景中有没有物品的函数"},
    {"difftime", "计算两个时间的差值的函数"}, {"addtime", "计算时间的函数"}, {"at", "取数组其中一个元素的函数"},
    {"indexof", "查找值在数组中序号的函数"}, {"size", "计算数组大小的函数"}, {"insert", "往数组中插入值的函数"},
    {"remove", "删除数组中某个位置元素的函数"}, {"max", "取数组中最大值的函数"}, {"min", "取数组中最小值的函数"},
    {"range", "生成一个等差数列的函数"},
};

// Renders one line per word and then a closing hint. Because the hint is added in any case, a page
// made here is not empty, which sets it apart from the "" that Page gives for an unknown number.
std::string WordPage(const std::vector<Word>& words)
{
    std::string page;
    for (const Word& w : words) {
        const std::string word = w.word;
        // The number of tabs goes by name, not by length: these two words get one tab and the
        // others two, even "!loadroom", which is as long as "!unsetall". The tests compare the
        // tabs exactly.
        const bool oneTab = word == "!unsetall" || word == "!LastSet";
        page += "$YEL" + word + (oneTab ? "\t" : "\t\t") + "$COM" + w.description + "\n";
    }
    return page + "$YEL输入$HIRhelp [命令名]$YEL查阅特定命令的使用方法。\n";
}

// Chosen per topic: Exact tells "ID" from "id", while AnyCase lets "MIN" find the page of "min".
enum class Compare { Exact, AnyCase };

using Fits = std::function<bool(const std::string&)>;
// Builds the page from the topic as typed.
using Build = std::function<std::string(const std::string&)>;

// Topic calls fits with the typed text and, on the first true, passes the same text to build. The
// builder needs it because most headings repeat what the user typed.
struct TopicPage {
    Fits fits;
    Build build;
};

// Makes a predicate that fits when the whole topic equals one of the names. The names are moved
// into the closure, since it outlives this call and is kept in the topic list.
Fits Named(std::vector<std::string> names, Compare compare)
{
    return [names = std::move(names), compare](const std::string& topic) {
        for (const std::string& name : names)
            if (compare == Compare::Exact ? topic == name : CommandText::EqualsNoCase(topic, name))
                return true;
        return false;
    };
}

// Makes a builder that puts the kind and the typed topic before a fixed body, so " !LOADROOM" is
// headed "!LOADROOM" and not the spelling in the table. The body is owned by the closure, but kind
// stays a bare pointer and must outlive it; the callers pass literals.
Build Headed(const char* kind, std::string body)
{
    return [kind, body = std::move(body)](const std::string& topic) {
        return std::string("$COM") + kind + "$YEL" + topic + body;
    };
}

// Starts with the full-width colon because it is appended right behind the topic that Headed
// writes. Body("清屏", Form("!Clear")) gives the title line followed by the format line. Each part
// ends its own line, so the parts can be joined in any order without separators.
std::string Body(const std::string& title, const std::string& rest = "")
{
    return "$COM：" + title + "\n" + rest;
}

std::string Form(const std::string& form)
{
    return "$COM格式：$HIW" + form + "\n";
}

// The text may hold several lines with their own breaks; just the final break is added here.
std::string Example(const std::string& lines)
{
    return "$COM示例：\n$HIW" + lines + "\n";
}

std::string Note(const std::string& note)
{
    return "$WHT特别说明：" + note + "\n";
}

// One page of each topic, in the order they are tested.
std::vector<TopicPage> Topics()
{
    const char* cmd = "命令";
    const char* target = "目标";
    const char* list = "列表";
    const char* placeholder = "通配符";
    const char* special = "特殊变量";
    const char* fn = "变量函数";
    const char* timeFn = "时间函数";
    const char* arrayFn = "数组函数";
    const char* sign = "特殊命令";
    std::vector<TopicPage> t;
    // Covers the usual case of fixed names with a fixed body. It captures t by reference, which is
    // fine as it is not used after Topics returns. Topics with a pattern or an unusual heading
    // push their pair directly.
    auto add = [&](std::vector<std::string> names, Compare compare, const char* kind, std::string body) {
        t.push_back({Named(std::move(names), compare), Headed(kind, std::move(body))});
    };
    const Compare E = Compare::Exact;
    const Compare A = Compare::AnyCase;

    add({"!buy"}, E, cmd,
        Body("从npc或玩家处购买物品", Form("!buy 物品名称,数量") + Note("先选中出售物品的npc或玩家作为目标。") +
                                          Example("!buy 包子,5")));
    add({"!Clear"}, E, cmd, Body("清屏", Form("!Clear")));
    add({"!Drop"}, E, cmd, Body("向容器或者场景中丢下物品", Form("!Drop 物品名称")));
    add({"!Addlist"}, E, cmd,
        Body("动态增加列表项目", Form("!addlist(列表名,项目)") + Example("!addlist(Enemys,野狗)")));
    add({"!Dellist"}, E, cmd,
        Body("动态删除列表项目", Form("!dellist(列表名,项目)") + Example("!dellist(Enemys,野狗)")));
    add({"!Give"}, E, cmd, Body("给玩家或npc物品", Form("!Give 物品名称")));
    add({"!exit"}, E, cmd, Body("直接关闭客户端", Form("!exit")));
    add({"!has"}, E, cmd,
        Body("判断当前标签页是否存在一定数量的特定物品，如果存在则执行命令，并且忽略!has后的其他命令；如果不存在则执"
             "行后面的命令。",
             Form("!has 物品名称[|数量],命令") + Example("Cmd=P2;!has *金币|25000,/go 扬州东北;/go 扬州钱庄;")));
    // Has its own builder because the format line repeats the word that was typed: "!c" shows "!c"
    // in the format, while the example stays "!cast heal".
    t.push_back({Named({"!cast", "!c"}, E), [](const std::string& topic) {
                     return "$COM命令$YEL" + topic + Body("施法", Form(topic + " 法术名称或ID的全部或一部分")) +
                            Example("!cast heal");
                 }});
    add({"!:D"}, E, cmd, Body("/:D命令的内部版本", Form("!:D")));
    add({"!loadroom"}, A, cmd, Body("载入路径文件。", Form("!loadroom(文件名)")));
    add({"!for"}, A, cmd,
        Body("循环一定次数或遍历一个数组。", Form("!for(次数或数组,命令)") + Example("!for(3,/rest)")));
    add({"!no"}, E, cmd,
        Body("判断当前标签页是否不存在特定物品或者物品数量达不到所设定的数字，如果满足则执行命令，并且忽略!no后的其他"
             "命令；如果不满足则执行后面的命令。",
             Form("!no 物品名称[|数量],命令") + Example("!no *金币|25000,/go 钱庄")));
    add({"!Heal"}, E, cmd,
        Body("自动使用/cast force heal进行疗伤直到没有受伤或者mp小于50，重伤时发出提示", Form("!Heal")));
    add({"!HP1"}, E, cmd,
        Body("判断当前血量是否满足判断条件，满足则执行命令，并且忽略后面的命令，如果不满足则执行后面的命令。",
             Form("!HP1<数值,命令") + Example("!HP1<100,/rest")));
    add({"!go"}, E, cmd,
        Body("自动寻路到目的地。Quorrin区的路径文件定义在rooms.dat，其他服务器可参考格式。", Form("!go 目的地")));
    add({"!HP2"}, E, cmd,
        Body("判断当前血量上限是否满足判断条件，满足则执行命令，并且忽略后面的命令，如果不满足则执行后面的命令。",
             Form("!HP2<数值,命令")));
    add({"!MP"}, E, cmd,
        Body("判断当前MP值是否满足判断条件，满足则执行命令，并且忽略后面的命令，如果不满足则执行后面的命令。",
             Form("!MP<数值,命令")));
    add({"!if"}, E, cmd,
        Body("判断表达式值是否为真，如果为真则执行命令，并且忽略!if后的其他命令；如果为假则执行后面的命令。",
             Form("!if 表达式,命令") + Example("!if [hp]>100,/rest")));
    add({"!Load"}, E, cmd, Body("载入其他脚本。", Form("!load(脚本路径)")));
    add({"!sell"}, E, cmd, Body("出售身上的所有物品,除了$YEL[Nosell]$COM列表中描述的", Form("!sell")));
    add({"!Tip"}, E, cmd, Body("在托盘中弹出气泡提示", Form("!Tip 文字")));
    // The four leading tabs are part of the expected text, and Headed cannot put anything before
    // its heading, so this page builds its own.
    t.push_back({Named({"!ping"}, E), [](const std::string& topic) {
                     return "\t\t\t\t$COM命令$YEL" + topic + Body("测试服务器的延迟", Form("!ping"));
                 }});
    add({"!R"}, E, cmd, Body("记录内容到日志文件中", Form("!R 文字")));
    add({"!set"}, E, cmd, Body("/set命令的机器人内部版本,并且拥有多种增强功能。", Form("!set 变量名 值")));
    add({"!sset"}, E, cmd,
        Body("!set命令的静默版本,即改变变量的值但是$WHT不显示文字提示$COM。另外，!sset可以列出客户端的内部变量。",
             Form("!sset 变量名 值")));
    add({"!unset"}, E, cmd, Body("删除!set设置的环境变量。", Form("!unset 变量名")));
    add({"!unsetall"}, E, cmd, Body("删除所有!set设置的环境变量。", Form("!unsetall")));
    add({"!Text"}, E, cmd, Body("将自定义的任何文字显示到文本框中,可以用于触发。", Form("!Text 文字")));
    add({"!where"}, E, cmd, Body("再次显示进入场景时的你进入了xxx的提示。", Form("!where")));
    add({"!LastSet"}, E, cmd, Body("返回上一个触发的分区。", Form("!LastSet")));
    // Fits by prefix in any case, so "!out3" and "!OUTxyz" both get this page. A later topic
    // starting with "!out" would have to be added before this one to be reached.
    t.push_back({[](const std::string& topic) { return CommandText::StartsNoCase(topic, "!out"); },
                 Headed(cmd, Body("走第N个出口。", Form("!out N")))});
    add({"--"}, E, target, Body("根据脚本中定义的Enemys列表寻找目标，如果没有找到目标，则不会发出对应的命令。"));
    add({"-="}, E, target, Body("根据脚本中定义的Enemys列表反向寻找目标，如果没有找到目标，则不会发出对应的命令。"));
    add({"-xxx"}, E, target, Body("根据表达式xxx寻找目标，如果没有找到目标，则不会发出对应的命令。"));
    add({"#n", "#N"}, E, cmd, Body("暂停发送命令n毫秒,通常用于隔开多个命令", Form("#毫秒数") + Example("#350")));
    add({"#G"}, E, cmd,
        Body("在战斗中时不断检测Wupin列表进行拾取动作,如果没有发现物品则会开始逃跑,直到脱离战斗为止。在战斗外捡取则会在"
             "拾取完成时发出“$YEL你要拣什么。$COM”的提示。"));
    // One text explains both switches and ignores the typed topic, so "$c0" and "$c1" give the
    // same page. The lambda copies it, because the local string is gone when the builder runs.
    const std::string loopPage =
        "$COM命令$YEL$c0$COM和$YEL$c1$COM：分别是关闭和打开施法。施法动作定义在Circle中。\n"
        "$COM示例：\n$HIW[Setting]\nCircleNum=2\n[Circle_1]\nCmd=/cast heal\nTmr=3000\n[Circle_2]\nCmd=/rest\nTmr=5000\n"
        "[Share_1]\nMsg=*开始战斗*\nCmd=$c1\n[Share_2]\nMsg=*战斗结束*\nCmd=$c0\n";
    t.push_back({Named({"$c0", "$c1"}, E), [loopPage](const std::string&) { return loopPage; }});
    const std::string logPage = "$COM命令$YEL$r0$COM和$YEL$r1$COM：分别是关闭和打开记录。\n"
                                "$WHT特别说明1：记录文件保存在程序目录下的log文件夹中。\n"
                                "$WHT特别说明2：记录文件以日期和时间命名。\n";
    t.push_back({Named({"$r0", "$r1"}, E), [logPage](const std::string&) { return logPage; }});
    add({"$t0"}, E, cmd, Body("关闭触发。"));
    add({"$t1"}, E, cmd, Body("打开触发。"));
    add({"$o0"}, E, cmd, Body("关闭防掉。"));
    add({"$o1"}, E, cmd, Body("打开防掉。"));
    add({"$p0"}, E, cmd, Body("关闭队长模式。"));
    add({"$p1"}, E, cmd, Body("打开队长模式。"));
    add({"@@"}, E, target, Body("根据脚本中定义的Goods列表寻找目标。"));
    add({"@E"}, E, target, Body("根据脚本中定义的Fight_room列表寻找目标。"));
    // Fits the written form "@n" and a real position, judged by the first digit alone: "@5" and
    // "@12" fit, "@0" does not. The size test comes first so that topic[1] is not read from a
    // one-character topic such as "@".
    t.push_back({[](const std::string& topic) {
                     return topic == "@n" || (topic.size() >= 2 && topic[0] == '@' && topic[1] >= '1' && topic[1] <= '9');
                 },
                 Headed(target, Body("指向场景的第n项。", Form("@n")))});
    add({"^all"}, E, cmd, Body("存入身上所有金币。", Form("^all")));
    add({"@Re"}, E, cmd, Body("重复上一个命令。", Form("@Re")));
    // Same rule as for "@n": "^3" and "^100" fit by their first digit. "^all" does not fit here
    // and has its own entry.
    t.push_back({[](const std::string& topic) {
                     return topic == "^n" || (topic.size() >= 2 && topic[0] == '^' && topic[1] >= '1' && topic[1] <= '9');
                 },
                 Headed(cmd, Body("存入数量为n的金币。", Form("^数量") + Example("^100")))});
    add({"P1"}, E, cmd, Body("把标签页切换到场景。"));
    add({"P2"}, E, cmd, Body("把标签页切换到携带。"));
    add({"P3"}, E, cmd, Body("把标签页切换到状态。"));
    add({"P4"}, E, cmd, Body("把标签页切换到技能。"));
    add({"help"}, E, cmd, Body("显示本帮助。", Form("help 命令名")));
    add({"get"}, E, cmd, Body("从容器中取出物品。", Form("get 物品名称")));
    add({"give"}, E, cmd, Body("给目标物品。", Form("give 物品名称")));
    add({"use"}, E, cmd, Body("对目标使用物品。", Form("use 物品名称")));
    add({"seek"}, A, list, Body("捕获文字中的数字储存在变量中。"));
    add({"notar"}, A, list, Body("搜索@@，@E，--列表对象的时候排除Notar列表"));
    add({"precmd"}, A, list, Body("载入脚本以后自动发送列表中的命令"));
    // The name is matched without its "$" and with exact case, so "ID" finds this page and "id"
    // finds none.
    add({"ID"}, E, placeholder, Body("替换脚本中所有的$ID为Setting下设置的ID。"));
    add({"Name"}, E, placeholder, Body("替换脚本中所有的$Name为Setting下设置的Name。"));
    // Fits whatever stands between the brackets, even nothing, as in "[]". The empty test must
    // come first, because front() and back() are undefined on an empty string.
    t.push_back({[](const std::string& topic) { return !topic.empty() && topic.front() == '[' && topic.back() == ']'; },
                 Headed("变量特殊用法",
                        Body("命令中使用[变量]格式会将机器人变量替换进命令中使用。同时可以进行加减运算。",
                             Example("!if [hp]>100,/rest")))});
    add({"_mp"}, E, special, Body("当前的内力值。"));
    add({"_maxmp"}, E, special, Body("最大内力值。"));
    add({"_hp"}, E, special, Body("当前气血值。"));
    add({"_effhp"}, E, special, Body("气血上限。"));
    add({"_maxhp"}, E, special, Body("最大气血值。"));
    add({"_follow"}, E, special, Body("检测队友到场的数量。队友为脚本中Follow列表定义。"));
    add({"_EXP"}, E, special, Body("用于seek中捕获数字来进行经验统计。"));
    add({"!click"}, A, cmd, Body("模拟鼠标点击弹出菜单。", Form("!click(n)")));
    add({"!num"}, A, cmd, Body("在数字输入框中输入数字。", Form("!num数字")));
    // These differ just in name and title, so a table and a loop replace one call each. Whole
    // words are compared, so "has" here and the command "!has" above do not get in each other's
    // way.
    const std::vector<std::pair<const char*, const char*>> functions = {
        {"len", "计算字符串长度。"},
        {"find", "在一个字符串中查找另一个字符串的位置。"},
        {"substr", "在一个字符串中截取子字符串。"},
        {"count", "统计身上物品的数量。"},
        {"equip", "返回物品的装备状态或者装备位置的物品ID。"},
        {"skill", "返回技能等级。"},
        {"enabled", "返回准备在基本上的高级武功ID。"},
        {"teamcount", "返回战队人数或自己所在战队。"},
        {"has", "用于判断场景里是否有指定物品。"},
    };
    for (const auto& [name, title] : functions)
        add({name}, A, fn, Body(title));
    add({"difftime"}, A, timeFn, Body("计算两个时间之间的差值。"));
    add({"addtime"}, A, timeFn, Body("计算时间相加的结果。"));
    // Kept apart from the functions above because the heading names another kind.
    const std::vector<std::pair<const char*, const char*>> arrays = {
        {"at", "取数组中指定位置的元素。"},     {"indexof", "查找元素在数组中的序号。"},
        {"size", "返回数组的大小。"},           {"insert", "往数组指定位置添加新的元素"},
        {"remove", "删除数组指定位置元素"},     {"max", "返回数组中最大的数字"},
        {"min", "返回数组中最小的数字"},        {"range", "生成一个等差数列的数组"},
    };
    for (const auto& [name, title] : arrays)
        add({name}, A, arrayFn, Body(title));
    add({"&&"}, E, sign, Body("在!if和三元运算符判断时表示“且”。"));
    add({"||"}, E, sign, Body("在!if和三元运算符判断时表示“或”。"));
    add({"数组"}, E, special, Body("将用西文逗号隔开的变量作为数组，可以使用一系列的数组函数及!for命令遍历。"));
    add({"三元运算符"}, E, special, Body("判断条件计算表达式值的特殊格式。"));
    // The order of the list is the order of the search, so a broad predicate has to stand after
    // any narrower topic it would also fit.
    return t;
}

} // namespace

std::string HelpText::Contents()
{
    return "$YEL欢迎查阅帮助文档,本帮助文档分n页,输入$HIRhelp n$YEL查询。\n$COM目录：\n第1页:感叹号!开头的命令\n第2页:"
           "其他符号-$#@~开头的命令\n第3页:字母开头的命令\n第4页:一些特殊的脚本用法和命令\n第5页:[变量]、变量函数和特殊变"
           "量\n$YEL输入$HIRhelp 命令名$YEL查阅特定命令的使用方法。\n";
}

// The "" for an unknown number is not reached through For, which checks the range before it calls.
std::string HelpText::Page(int n)
{
    switch (n) {
    case 1: return WordPage(kPage1);
    case 2: return WordPage(kPage2);
    case 3: return WordPage(kPage3);
    case 4: return WordPage(kPage4);
    case 5: return WordPage(kPage5);
    default: return {};
    }
}

// Returns the page of the first topic that fits, or "" so that the caller can word its own
// fallback.
std::string HelpText::Topic(const std::string& topic)
{
    // Built once, on the first call, and shared by later ones. The language makes this
    // initialisation safe across threads, and the list is const afterwards.
    static const std::vector<TopicPage> topics = Topics();
    for (const TopicPage& page : topics)
        if (page.fits(topic))
            return page.build(topic);
    return {};
}

// Gives a single text for the contents, a numbered page or an error, and two for a topic: a title
// line and then the page or the fallback.
std::vector<std::string> HelpText::For(const std::string& argument)
{
    if (argument.empty())
        return {Contents()};
    // The first character is dropped unseen as the separator, so " !buy" and "_!buy" both ask for
    // "!buy". The argument is not empty here, so substr(1) is valid and gives "" for a single
    // character.
    const std::string topic = argument.substr(1);
    if (topic.empty())
        return {"help命令格式错误。\n"};
    // atol reads leading digits and gives 0 when there are none, so "2" and "2abc" both open page
    // 2, while "!buy" and "0" go on to the topic search.
    const long number = std::atol(topic.c_str());
    if (number >= 1) {
        // The cast to int is reached just for 1 to 5, so it cannot cut off a large number; 6 and
        // above get the line that says there is no more.
        if (number <= 5)
            return {Page(int(number))};
        return {"$HIC没有内容了...\n"};
    }
    std::vector<std::string> out = {"\n关于命令" + topic + "的帮助:\n"};
    const std::string page = Topic(topic);
    // An empty page means that no topic fitted. The title line is already in place, so the
    // fallback is shown below it too.
    out.push_back(page.empty() ? "暂时没有关于命令" + topic + "的帮助信息。\n" : page);
    return out;
}

}  // namespace pellor
