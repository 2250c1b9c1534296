/*
 * Wraps PCRE for patterns and lines held as GBK bytes. Compile escapes trail bytes that look like
 * regex syntax, then builds the code, giving null on failure. Matching goes through Exec, which
 * fills a Match with byte offsets; NamedGroup needs that Match together with the same text and the
 * same Regex.
 */
#include "pellor/automation/Regex.h"

#include "platform/text/TextCodec.h"

#include <cstring>
#include <pcre.h>

namespace {

// Deep backtracking on a long line must end in "no match", not in a
// stack overflow on a worker thread.
constexpr unsigned long kRecursionLimit = 5000;

// strchr also finds the terminating NUL, so '\0' is ruled out separately.
bool IsMeta(char c)
{
    return std::strchr("[\\]^{|}", c) != nullptr && c != '\0';
}

} // namespace

struct Regex::Impl {
    pcre* code = nullptr;
    pcre_extra* study = nullptr;
};

// PCRE reads single bytes here, so a trail byte such as 0x5C would act as a backslash: 0x95 0x5C
// becomes 0x95 0x5C 0x5C, which matches the character itself.
std::string Regex::EscapeGbkTrailBytes(std::string_view pattern)
{
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out += pattern[i];
        if (TextCodec::IsLeadByte(static_cast<unsigned char>(pattern[i])) && i + 1 < pattern.size()) {
            char trail = pattern[++i];
            if (IsMeta(trail))
                out += '\\';
            out += trail;
        }
    }
    return out;
}

RegexHandle Regex::Compile(std::string_view pattern, Anchor anchor, Use use)
{
    std::string text = EscapeGbkTrailBytes(pattern);
    // pcre_compile stops at the first NUL and would quietly compile a shortened pattern.
    if (text.find('\0') != std::string::npos)
        return nullptr;
    const char* error = nullptr;
    int offset = 0;
    int options = anchor == Anchor::AtStart ? PCRE_ANCHORED : 0;
    pcre* code = pcre_compile(text.c_str(), options, &error, &offset, nullptr);
    if (!code)
        return nullptr;
    std::shared_ptr<Regex> re(new Regex);
    re->impl_ = std::make_unique<Impl>();
    re->impl_->code = code;
    if (use == Use::Kept)
        re->impl_->study = pcre_study(code, PCRE_STUDY_JIT_COMPILE, &error);
    return re;
}

Regex::~Regex()
{
    if (!impl_)
        return;
    if (impl_->study)
        pcre_free_study(impl_->study);
    pcre_free(impl_->code);
}

int Regex::Exec(std::string_view text, Match& match) const
{
    // A copy per call, so that setting the limit leaves the shared study data unchanged.
    pcre_extra extra{};
    if (impl_->study)
        extra = *impl_->study;
    extra.flags |= PCRE_EXTRA_MATCH_LIMIT_RECURSION;
    extra.match_limit_recursion = kRecursionLimit;
    int length = static_cast<int>(text.size());
    int rc = pcre_exec(impl_->code, &extra, text.data(), length, 0, 0, match.ovector, Match::kPairs * 3);
    // The JIT ran out of its own stack, so the match is tried again in the interpreter under the
    // recursion limit.
    if (rc == PCRE_ERROR_JIT_STACKLIMIT) {
        extra.flags &= ~PCRE_EXTRA_EXECUTABLE_JIT;
        rc = pcre_exec(impl_->code, &extra, text.data(), length, 0, 0, match.ovector, Match::kPairs * 3);
    }
    match.count = rc;
    return rc;
}

bool Regex::MatchesAtStart(std::string_view text) const
{
    Match match;
    return Exec(text, match) >= 0 && match.ovector[0] == 0;
}

bool Regex::Search(std::string_view text, Match& match) const { return Exec(text, match) >= 0; }

bool Regex::NamedGroup(std::string_view text, const Match& match, const char* name, std::string& out) const
{
    int n = pcre_get_stringnumber(impl_->code, name);
    if (n < 0 || n >= Match::kPairs)
        return false;
    // A count of 0 means a match with more groups than the vector holds, so it must not reject n
    // here.
    if (match.count > 0 && n >= match.count)
        return false;
    int b = match.ovector[2 * n], e = match.ovector[2 * n + 1];
    if (b < 0 || e < b || static_cast<std::size_t>(e) > text.size())
        return false;
    out.assign(text.data() + b, static_cast<std::size_t>(e - b));
    return true;
}
