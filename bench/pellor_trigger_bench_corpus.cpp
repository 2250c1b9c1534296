/*
 * Builds the benchmark's script and line texts in memory and returns them as strings; writing them
 * to disk is left to the callers. There are two independent pairs of generators. Script and Lines
 * turn a trigger number into the same form and name, so a line made for a number fits the pattern
 * of that number. FormScript and FormLines draw on a larger set of computed names, and their link
 * is the wording that FormTrigger and the line families share. Changing a phrase, a name list or
 * an index formula on one side of a pair changes which lines fire.
 */
#include "pellor_trigger_bench_corpus.h"

#include <random>
#include <vector>

namespace {

const char* const kNames[] = {
    "孙七", "周八", "吴九", "郑十", "马夫", "茶博士", "衙役", "更夫",
    "渔翁", "樵夫", "牧童", "药师", "琴师", "棋客", "酒保", "掌柜",
    "车夫", "船家", "猎户", "僧人", "尼姑", "侠女", "浪子", "恶霸",
    "水贼", "蝎子", "狐狸", "豹子", "野猪", "白猿", "小昭", "赵敏",
    "张无忌", "段誉", "虚竹", "萧峰", "王语嫣", "慕容复", "鸠摩智", "扫地僧"};

// %s is a name; a pattern and a line that it fires on.
struct Form {
    // Holds one "%s", as does the line; Fill replaces just the first one it finds.
    const char* pattern;
    const char* line;
};
const Form kForms[] = {
    {"%s向你发起攻击！", "%s向你发起攻击！"},
    {"看起来%s想杀死你！", "看起来%s想杀死你！"},
    {"*%s走了过来。", "一个%s走了过来。"},
    {"%s对你说道：*", "%s对你说道：小心。"},
    {"R^%s(离开|走)了", "%s离开了。"},
    {"R^你获得了\\d+点%s经验", "你获得了12点%s经验"},
    {"R.*%s死了。$", "可怜的%s死了。"},
    {"R^【(闲聊|谣言)】%s：.*", "【闲聊】%s：大家好"},
    {"你从%s身上搜出*", "你从%s身上搜出一把刀。"},
    {"*%s吐出一口鲜血。", "只见%s吐出一口鲜血。"},
    {"R^%s受伤过重", "%s受伤过重，已经奄奄一息了。"},
    {"%s?叹了口气。", "%s轻叹了口气。"},
    {"R^(\\S+)对着%s喝道：", "郭大侠对着%s喝道：住手！"},
    {"*给你一*%s", "店主给你一个%s"},
    {"R^你的(气血|内力)被%s", "你的气血被%s吸走了"},
    {"%s大喝一声*", "%s大喝一声，扑了上来！"},
    {"R^%s\\d+两(白银|黄金)", "%s300两白银"},
    {"*%s笑道：*", "一旁的%s笑道：哈哈。"},
    {"你对着%s*", "你对着%s深深一揖。"},
    {"R^.*%s(东|南|西|北)边", "远处的%s往东边"},
    {"%s醒了过来。", "%s醒了过来。"},
    {"*%s昏了过去。", "终于%s昏了过去。"},
    {"R^%s身形一晃", "%s身形一晃，已到了你面前。"},
    {"%s的钱不够。", "%s的钱不够。"},
    {"R^你觉得%s", "你觉得%s很可疑。"},
};
constexpr std::size_t kFormCount = sizeof kForms / sizeof kForms[0];
constexpr std::size_t kNameCount = sizeof kNames / sizeof kNames[0];

// Lines that fire nothing: the room, the weather, the chat of others.
const char* const kQuiet[] = {"你在客栈里休息了一会儿。", "一阵微风吹过，带来了远处的花香。",
                              "【闲聊】路人甲：今天天气不错啊", "这里是扬州城的中心广场，人来人往。",
                              "你的气血：120/120  内力：80/100", "    这里明显的出口是 east、west 和 north。",
                              "一位江湖豪客急匆匆地从你身边走过。", "你目前的经验值是 123456 点。",
                              "天色渐渐暗了下来。", "店铺里摆着各式各样的货物。",
                              "你感到一阵疲倦。", "【谣言】某人：听说城外有宝藏",
                              "远处传来一阵钟声。", "你身上带着：十两白银、一把铁剑、两个包子。"};
constexpr std::size_t kQuietCount = sizeof kQuiet / sizeof kQuiet[0];

// A plain text replacement, not printf formatting, so other characters of a pattern pass through
// untouched. A format without "%s" comes back unchanged.
std::string Fill(const char* format, const char* name)
{
    std::string out(format);
    const std::size_t at = out.find("%s");
    if (at != std::string::npos)
        out.replace(at, 2, name);
    return out;
}

} // namespace

std::string TriggerBenchCorpus::Script(std::size_t triggers)
{
    std::string text = "[Setting]\nTrigerShareNum=" + std::to_string(triggers) + "\n";
    for (std::size_t i = 0; i < triggers; ++i) {
        // The form changes with each trigger and the name after each round of 25. For i = 26 both
        // are number 1, giving "看起来周八想杀死你！". The 25 forms and 40 names make 1000 different
        // patterns; from i = 1000 on they repeat.
        const Form& form = kForms[i % kFormCount];
        const char* name = kNames[(i / kFormCount) % kNameCount];
        // Sections and commands count from 1 while i counts from 0, so the first trigger is
        // [Share_1] with the command /t1.
        text += "[Share_" + std::to_string(i + 1) + "]\nmsg=" + Fill(form.pattern, name) + "\ncmd=/t" +
                std::to_string(i + 1) + "\n";
    }
    return text;
}

std::string TriggerBenchCorpus::Lines(std::size_t triggers, std::size_t lines, unsigned seed)
{
    // The standard fixes the sequence of mt19937, and the draws are reduced with % rather than a
    // library distribution, so a seed gives the same lines with any standard library.
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t n = 0; n < lines; ++n) {
        if (triggers > 0 && random() % 100 == 0) {
            // The same index formula as in Script. The caller has to pass the trigger count of the
            // script, or lines may be made for triggers that the script lacks.
            const std::size_t i = random() % triggers;
            text += Fill(kForms[i % kFormCount].line, kNames[(i / kFormCount) % kNameCount]);
        } else {
            text += kQuiet[random() % kQuietCount];
        }
        text += "\n";
    }
    return text;
}

// ---- the forms over one line file ----

namespace {

// 20000 names of three GBK characters; trigger i names name i, and lines
// name any of them, so the share of lines that fire grows with the count.
const char* const kFamily[] = {"赵", "钱", "孙", "李", "周", "吴", "郑", "王", "冯", "陈", "褚", "卫", "蒋", "沈", "韩",
                               "杨", "朱", "秦", "尤", "许", "何", "吕", "施", "张", "孔", "曹", "严", "华", "金", "魏",
                               "陶", "姜", "戚", "谢", "邹", "喻", "柏", "水", "窦", "章", "云", "苏", "潘", "葛", "奚",
                               "范", "彭", "郎", "鲁", "韦"};
const char* const kGiven[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九", "十",
                              "大", "小", "天", "地", "山", "水", "风", "云", "龙", "虎"};
constexpr std::size_t kFamilies = sizeof kFamily / sizeof kFamily[0];
constexpr std::size_t kGivens = sizeof kGiven / sizeof kGiven[0];
// 50 families times 20 times 20 given characters make 20000 names.
constexpr std::size_t kNameUniverse = kFamilies * kGivens * kGivens;

// Reads i as a mixed-radix number with the family as the fastest digit: 0 is "赵一一", 51 is "钱二一"
// and 1050 is "赵二二". Names differ for i below 20000 and then wrap round.
std::string NameOf(std::size_t i)
{
    i %= kNameUniverse;
    return std::string(kFamily[i % kFamilies]) + kGiven[i / kFamilies % kGivens] +
           kGiven[i / kFamilies / kGivens % kGivens];
}

// Four digits in the byte positions the classes form tests.
std::string CodeOf(std::size_t i, bool fits)
{
    // Adding 10000 and dropping the leading 1 pads to four digits: 42 becomes "0042". The fitting
    // text is then "ab0cde0f4gh2余下", which the classes trigger 42 accepts. The other text has the
    // same characters, but its digits stand together after the "a", so the second \D already
    // fails.
    const std::string d = std::to_string(10000 + i % 10000).substr(1);
    return fits ? "ab" + d.substr(0, 1) + "cde" + d.substr(1, 1) + "f" + d.substr(2, 1) + "gh" + d.substr(3, 1) + "余下"
                : "a" + d + "bcdefgh余下";
}

std::string FormTrigger(const std::string& form, std::size_t i)
{
    const std::string name = NameOf(i);
    const std::string d = std::to_string(10000 + i % 10000).substr(1);
    if (form == "distinctive")
        return name + "向你发起攻击！*";
    // The name in an alternation: no literal of the trigger's own.
    const std::string either = "(?:" + name + "|" + NameOf(i + kNameUniverse / 2) + ")";
    // The second name lies 10000 further on, so up to 10000 triggers share no name, and exactly
    // 10000 of them cover the whole set.
    if (form == "fifth")
        return "R^【闲聊】" + either + "：";
    // Depends on the "。" that FormLines puts at the end of each line; trigger 0 fires on
    // "赵一一离开了。", for example.
    if (form == "every")
        return "R^" + either + "\\S*。$";
    if (form == "classes")
        return "R^\\D{2}[" + d.substr(0, 1) + "]\\D{3}[" + d.substr(1, 1) + "]\\D[" + d.substr(2, 1) + "]\\D\\D[" +
               d.substr(3, 1) + "](.+)$";
    // The second branch is also the start of "走了过来", so both endings of the movement lines in
    // FormLines can fire it.
    if (form == "alternation")
        return "R" + name + "离开了|" + name + "走了";
    if (form == "star")
        return i == 0 ? "*" : FormTrigger("distinctive", i);
    const auto& forms = TriggerBenchCorpus::Forms();
    // The index is passed on unchanged, so number 7 becomes the "every" trigger with name 7. A
    // form name that matches none of the tests above also ends up here.
    return FormTrigger(forms[i % (forms.size() - 2)], i); // mix: all but star and mix
}

} // namespace

const std::vector<std::string>& TriggerBenchCorpus::Forms()
{
    // "star" and "mix" have to stay the last two: the mix takes its forms from the entries before
    // them, and reaching "mix" itself would recurse without end.
    static const std::vector<std::string> forms = {"distinctive", "fifth", "every", "classes",
                                                   "alternation", "star", "mix"};
    return forms;
}

std::string TriggerBenchCorpus::FormScript(const std::string& form, std::size_t triggers)
{
    std::string text = "[Setting]\nTrigerShareNum=" + std::to_string(triggers) + "\n";
    for (std::size_t i = 0; i < triggers; ++i)
        text += "[Share_" + std::to_string(i + 1) + "]\nmsg=" + FormTrigger(form, i) + "\ncmd=/t" +
                std::to_string(i + 1) + "\ntmr=100000\n";
    return text;
}

std::string TriggerBenchCorpus::FormLines(std::size_t lines, unsigned seed)
{
    // Five families of a fifth each; every line ends in "。".
    std::mt19937 random(seed);
    std::string text;
    for (std::size_t n = 0; n < lines; ++n) {
        // With N triggers, up to 20000, a drawn name belongs to a distinctive trigger with a
        // chance of N in 20000. Such a line then needs the first family and the "向你" ending, so
        // 100 triggers fire on about 50 of 100000 lines.
        const std::size_t who = random() % kNameUniverse;
        switch (random() % 5) {
        case 0:
            // The other ending differs in one character after the name, a near miss for the
            // distinctive pattern.
            text += NameOf(who) + (random() % 2 ? "向你发起攻击！" : "向他发起攻击！");
            break;
        case 1:
            text += "【闲聊】" + (random() % 2 ? NameOf(who) : std::string("路人甲")) + "：大家好";
            break;
        case 2:
            text += CodeOf(random() % 10000, random() % 2);
            break;
        case 3:
            text += NameOf(who) + (random() % 2 ? "离开了" : "走了过来");
            break;
        default:
            text += kQuiet[random() % kQuietCount];
            break;
        }
        // Added to the quiet lines too, even those that already end in "。".
        text += "。\n";
    }
    return text;
}
