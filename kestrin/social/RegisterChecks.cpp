/*
 * Checks the parts of a registration form byte by byte, with no shared state and no set order of
 * calls. The text and attribute checks stop at the first broken rule and return its message; the
 * e-mail check gives only true or false. A name is tested for length, then bytes and pairs, then
 * as a whole against a fixed list.
 */
#include "kestrin/social/RegisterChecks.h"

#include <array>

namespace kestrin {

namespace {

bool IsAsciiLetter(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z'); }
bool IsAlnum(unsigned char b) { return IsAsciiLetter(b) || (b >= '0' && b <= '9'); }
// 0xA1 to 0xFE is the range of both bytes of a GB2312 character. ASCII letters pass too, so the
// name "ab" is accepted.
bool IsNameByte(unsigned char b) { return (b >= 0xA1 && b <= 0xFE) || IsAsciiLetter(b); }

// These full-width marks have both bytes inside the range IsNameByte allows, so only this list
// keeps them out.
const std::array<const char*, 19>& ForbiddenCharacters()
{
    static const std::array<const char*, 19> list = {
        "。", "‘", "’", "“", "”", "，", "、", "—", "》", "《",
        "（", "）", "…", "！", "？", "￥", "；", "：", "　",
    };
    return list;
}

const std::array<const char*, 11>& ForbiddenNames()
{
    static const std::array<const char*, 11> list = {
        "你", "我", "他", "她", "它", "毛泽东", "邓小平", "江泽民", "胡锦涛", "习近平", "请输入姓名",
    };
    return list;
}

} // namespace

std::string RegisterChecks::CheckName(std::string_view name)
{
    if (name.size() < 2 || name.size() > 8)
        return "对不起，你的中文名字必须是 1 到 4 个中文字。";
    // Every byte gets the control test, but pairs are judged at even offsets. With 3 bytes, offset
    // 2 has no partner, next becomes 0 and the name is refused, so an odd length never passes.
    for (std::size_t k = name.size(); k-- > 0;) {
        const unsigned char b = static_cast<unsigned char>(name[k]);
        if (b <= 32)
            return "对不起，你的中文名字不能用控制字元。";
        if (k % 2 != 0)
            continue;
        const unsigned char next = k + 1 < name.size() ? static_cast<unsigned char>(name[k + 1]) : 0;
        if (!IsNameByte(b) || !IsNameByte(next))
            return "对不起，请您用「中文」取名字。";
        for (const char* c : ForbiddenCharacters())
            if (name.substr(k, 2) == c)
                return "对不起，请您起个象「名字」的名字。";
    }
    for (const char* n : ForbiddenNames())
        if (name == n)
            return "对不起，这种名字会造成其他人的困扰。";
    return {};
}

std::string RegisterChecks::CheckPassword(std::string_view password)
{
    if (password.empty() || password.size() > 15)
        return "密码长度必须在1-15之间";
    for (char c : password)
        if (!IsAlnum(static_cast<unsigned char>(c)))
            return "密码只能由数字和英文组成";
    return {};
}

bool RegisterChecks::CheckEmail(std::string_view email)
{
    const std::size_t at = email.find('@');
    if (at == std::string_view::npos || at == 0)
        return false;
    // The dot is sought from the '@' on, so "a.b@c" fails: its only dot comes first.
    const std::size_t dot = email.find('.', at);
    if (dot == std::string_view::npos || dot + 1 == email.size())
        return false;
    for (char c : email) {
        const unsigned char b = static_cast<unsigned char>(c);
        if (!IsAlnum(b) && b != '@' && b != '.')
            return false;
    }
    return true;
}

std::string RegisterChecks::CheckAttributes(int strength, int constitution, int wisdom, int agility)
{
    for (int v : {strength, constitution, wisdom, agility})
        if (v < 11 || v > 30)
            return "属性值必须在11-30之间";
    // Four values of 21 make 84 and pass; 30, 30, 14 and 11 make 85 and fail although each is in
    // range.
    if (strength + constitution + wisdom + agility >= 85)
        return "四项属性之和不能大于84";
    return {};
}

}  // namespace kestrin
