/*
 * Checks the help texts through HelpText::For, the way a typed argument reaches them. Numbered
 * pages are compared at their start, their end or a telling line, topics go through a table of
 * cases, and malformed arguments must give the one error line. Most comparisons use prefixes, so
 * the later part of a long page can change without breaking them.
 */
#include "pellor/automation/help/HelpText.h"

#include <gtest/gtest.h>

namespace pellor {

namespace {

// Hides how many texts came back, so a test that cares about the count calls For itself.
std::string Joined(const std::string& argument)
{
    std::string all;
    for (const std::string& text : HelpText::For(argument))
        all += text;
    return all;
}

// A text shorter than start compares unequal instead of throwing, since position 0 is valid in any
// string.
bool StartsWith(const std::string& text, const std::string& start)
{
    return text.compare(0, start.size(), start) == 0;
}

TEST(HelpText, ContentsAndPages)
{
    // Comparing whole vectors also checks that the contents come as exactly one text.
    EXPECT_EQ(HelpText::For(""), std::vector<std::string>{HelpText::Contents()});
    EXPECT_TRUE(StartsWith(HelpText::Contents(), "$YEL欢迎查阅帮助文档,本帮助文档分n页"));
    const std::string page1 = Joined(" 1");
    EXPECT_TRUE(StartsWith(page1, "$YEL!buy\t\t$COM购买物品\n$YEL!Clear\t\t$COM清屏\n"));
    EXPECT_NE(page1.find("$YEL!unsetall\t$COM删除机器人内部全部的环境变量\n"), std::string::npos);
    EXPECT_NE(page1.find("$YEL!LastSet\t$COM回上一个触发的分区\n"), std::string::npos);
    // The last table word directly followed by the hint shows that the list is complete and
    // closed.
    EXPECT_TRUE(page1.ends_with("$YEL!for\t\t$COM循环一定次数或遍历一个数组\n"
                                "$YEL输入$HIRhelp [命令名]$YEL查阅特定命令的使用方法。\n"));
    EXPECT_TRUE(StartsWith(Joined(" 2"), "$YEL@@\t\t$COM根据Goods列表寻找目标\n"));
    EXPECT_TRUE(StartsWith(Joined(" 3"), "$YELget\t\t$COM从容器中拿出东西\n"));
    EXPECT_TRUE(StartsWith(Joined(" 4"), "$YELseek\t\t$COM在文字中捕获数字储存在变量中\n"));
    EXPECT_NE(Joined(" 5").find("$YELrange\t\t$COM生成一个等差数列的函数\n"), std::string::npos);
    // The first number past the last page and a far larger one must give the same line.
    EXPECT_EQ(Joined(" 6"), "$HIC没有内容了...\n");
    EXPECT_EQ(Joined(" 99"), "$HIC没有内容了...\n");
}

// The argument keeps its leading separator, as For expects it.
struct TopicCase {
    const char* argument;
    const char* start; // what follows "\n关于命令<topic>的帮助:\n"; "" for the fallback
};

TEST(HelpText, TopicsInOrderWithTheirCompare)
{
    // Pairs of cases fix the compare mode: "!BUY" must fail where "!LOADROOM" is found, and "id"
    // fails where "Seek" is found. " 0" is not a page number, so it must reach the topic search
    // and its fallback.
    const std::vector<TopicCase> cases = {
        {" !buy", "$COM命令$YEL!buy$COM：从npc或玩家处购买物品\n"},
        {"_!buy", "$COM命令$YEL!buy$COM：从npc或玩家处购买物品\n"},
        {" !BUY", ""},
        {" !LOADROOM", "$COM命令$YEL!LOADROOM$COM：载入路径文件。\n"},
        {" !out3", "$COM命令$YEL!out3$COM：走第N个出口。\n"},
        {" !OUTxyz", "$COM命令$YEL!OUTxyz$COM：走第N个出口。\n"},
        {" @5", "$COM目标$YEL@5$COM：指向场景的第n项。\n"},
        {" @n", "$COM目标$YEL@n$COM：指向场景的第n项。\n"},
        {" @0", ""},
        {" ^3", "$COM命令$YEL^3$COM：存入数量为n的金币。\n"},
        {" ^all", "$COM命令$YEL^all$COM：存入身上所有金币。\n"},
        {" [hp]", "$COM变量特殊用法$YEL[hp]$COM：命令中使用[变量]格式会将机器人变量替换进命令中使用。"},
        {" max", "$COM数组函数$YELmax$COM：返回数组中最大的数字\n"},
        {" MIN", "$COM数组函数$YELMIN$COM：返回数组中最小的数字\n"},
        {" !c", "$COM命令$YEL!c$COM：施法\n$COM格式：$HIW!c 法术名称或ID的全部或一部分\n"},
        {" !ping", "\t\t\t\t$COM命令$YEL!ping$COM：测试服务器的延迟\n"},
        {" $c1", "$COM命令$YEL$c0$COM和$YEL$c1$COM：分别是关闭和打开施法。施法动作定义在Circle中。\n"},
        {" $r0", "$COM命令$YEL$r0$COM和$YEL$r1$COM：分别是关闭和打开记录。\n"},
        {" $p1", "$COM命令$YEL$p1$COM：打开队长模式。\n"},
        {" Seek", "$COM列表$YELSeek$COM：捕获文字中的数字储存在变量中。\n"},
        {" id", ""},
        {" Name", "$COM通配符$YELName$COM：替换脚本中所有的$Name为Setting下设置的Name。\n"},
        {" has", "$COM变量函数$YELhas$COM：用于判断场景里是否有指定物品。\n"},
        {" !has", "$COM命令$YEL!has$COM：判断当前标签页是否存在一定数量的特定物品"},
        {" ||", "$COM特殊命令$YEL||$COM：在!if和三元运算符判断时表示“或”。\n"},
        {" 三元运算符", "$COM特殊变量$YEL三元运算符$COM：判断条件计算表达式值的特殊格式。\n"},
        {" addtime", "$COM时间函数$YELaddtime$COM：计算时间相加的结果。\n"},
        {" 0", ""},
    };
    for (const TopicCase& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string topic = std::string(c.argument).substr(1);
        const std::vector<std::string> texts = HelpText::For(c.argument);
        // Must be an ASSERT: with fewer texts the accesses below would run past the end.
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(texts[0], "\n关于命令" + topic + "的帮助:\n");
        // An empty start needs its own branch, because every text starts with "" and the check
        // would pass on any page.
        if (*c.start == 0)
            EXPECT_EQ(texts[1], "暂时没有关于命令" + topic + "的帮助信息。\n");
        else
            EXPECT_TRUE(StartsWith(texts[1], c.start)) << texts[1];
    }
}

TEST(HelpText, MisformedArgument)
{
    // Both arguments are one character long, so nothing is left once the separator is dropped.
    EXPECT_EQ(Joined("x"), "help命令格式错误。\n");
    EXPECT_EQ(Joined(" "), "help命令格式错误。\n");
}

} // namespace

}  // namespace pellor
