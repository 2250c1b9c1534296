/*
 * Sorts lines by searching for fixed words, with the chat test taking precedence over the fight
 * test.
 */
#include "kestrin/shell/LineKinds.h"

#include <cstring>
#include <initializer_list>

namespace kestrin {

namespace {

bool ContainsAny(const char* text, std::initializer_list<const char*> words)
{
    for (const char* w : words)
        if (ContainsText(text, w))
            return true;
    return false;
}

} // namespace

bool ContainsText(const char* text, const char* word)
{
    // strstr finds an empty word in any text, hence the test of its first byte.
    return text && word && *word && std::strstr(text, word) != nullptr;
}

bool IsChatLine(const char* text)
{
    if (!text || !*text)
        return false;
    if (ContainsAny(text, {"说道", "告诉", "私聊", "闲聊", "捍道"}))
        return true;
    // These words count only beside the bracket: "谣言" alone is not chat, "【谣言" is.
    return ContainsText(text, "【") && ContainsAny(text, {"谣言", "新手", "帮派", "门派", "陌生人", "私聊", "闲聊"});
}

bool IsFightLine(const char* text)
{
    // A line with both "说道" and "死了" is therefore chat.
    if (!text || !*text || IsChatLine(text))
        return false;
    return ContainsAny(text, {"战斗", "膝击", "逃离", "耗时", "发动", "死了", "杀死", "结束", "跌在", "不动"});
}

}  // namespace kestrin
