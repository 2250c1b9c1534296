#include "pellor/patterns/Regex.h"

#include "platform/text/TextCodec.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstring>

namespace pellor {
using namespace ::platform;

namespace {

// Deep backtracking on a long line must end in "no match", not in a
// runaway on a worker thread.
constexpr uint32_t kDepthLimit = 5000;
constexpr PCRE2_SIZE kJitStackStart = 32 * 1024;
constexpr PCRE2_SIZE kJitStackMax = 512 * 1024;

bool IsMeta(char c)
{
    return std::strchr("[\\]^{|}", c) != nullptr && c != '\0';
}

// Patterns are matched from the UI thread, the trigger runner and workers at
// once: each thread keeps its own match block, limits and JIT stack.
class ThreadMatchState {
public:
    ThreadMatchState()
        : data_(pcre2_match_data_create(Regex::Match::kPairs, nullptr)),
          context_(pcre2_match_context_create(nullptr)),
          jitStack_(pcre2_jit_stack_create(kJitStackStart, kJitStackMax, nullptr))
    {
        if (context_) {
            pcre2_set_depth_limit(context_, kDepthLimit);
            if (jitStack_)
                pcre2_jit_stack_assign(context_, nullptr, jitStack_);
        }
    }
    ~ThreadMatchState()
    {
        pcre2_jit_stack_free(jitStack_);
        pcre2_match_context_free(context_);
        pcre2_match_data_free(data_);
    }
    ThreadMatchState(const ThreadMatchState&) = delete;
    ThreadMatchState& operator=(const ThreadMatchState&) = delete;

    bool Usable() const { return data_ && context_; }
    pcre2_match_data* Data() const { return data_; }
    pcre2_match_context* Context() const { return context_; }

private:
    pcre2_match_data* data_;
    pcre2_match_context* context_;
    pcre2_jit_stack* jitStack_;
};

ThreadMatchState& ThisThread()
{
    thread_local ThreadMatchState state;
    return state;
}

} // namespace

std::string Regex::EscapeGbkTrailBytes(std::string_view pattern)
{
    std::string out;
    out.reserve(pattern.size() + 8);
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out += pattern[i];
        // A lead byte before a byte that ends no character stands alone, and
        // the byte after it keeps its meaning.
        if (TextCodec::CharLength(pattern, i) == 2) {
            char trail = pattern[++i];
            if (IsMeta(trail))
                out += '\\';
            out += trail;
        }
    }
    return out;
}

bool Regex::JitAvailable()
{
    uint32_t jit = 0;
    return pcre2_config(PCRE2_CONFIG_JIT, &jit) >= 0 && jit == 1;
}

RegexHandle Regex::Compile(std::string_view pattern, Anchor anchor, Use use)
{
    std::string text = EscapeGbkTrailBytes(pattern);
    if (text.find('\0') != std::string::npos)
        return nullptr;
    // Bytes only, as the old 8-bit library without UTF support matched: a
    // (*UTF) or (*UCP) start does not compile, and an escaped letter with no
    // meaning stands for itself.
    uint32_t options = PCRE2_NEVER_UTF | PCRE2_NEVER_UCP;
    if (anchor == Anchor::AtStart)
        options |= PCRE2_ANCHORED;
    pcre2_compile_context* context = pcre2_compile_context_create(nullptr);
    if (!context)
        return nullptr;
    pcre2_set_compile_extra_options(context, PCRE2_EXTRA_BAD_ESCAPE_IS_LITERAL);
    int error = 0;
    PCRE2_SIZE offset = 0;
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), options, &error,
                                     &offset, context);
    pcre2_compile_context_free(context);
    if (!code)
        return nullptr;
    std::shared_ptr<Regex> re(new Regex);
    re->code_ = code;
    // A pattern matched once costs more to translate than to interpret.
    if (use == Use::Kept)
        re->jit_ = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE) == 0;
    return re;
}

Regex::~Regex()
{
    pcre2_code_free(code_);
}

bool Regex::UsesJit() const { return jit_; }

int Regex::Execute(std::string_view text, Run run, const std::size_t*& pairs, uint32_t& count) const
{
    ThreadMatchState& state = ThisThread();
    if (!state.Usable())
        return PCRE2_ERROR_NOMEMORY;
    const auto subject = reinterpret_cast<PCRE2_SPTR>(text.data());
    const uint32_t options = run == Run::Interpreted ? PCRE2_NO_JIT : 0;
    int rc = pcre2_match(code_, subject, text.size(), 0, options, state.Data(), state.Context());
    // The translated code has a fixed stack; the interpreter keeps its own
    // depth limit on the heap.
    if (rc == PCRE2_ERROR_JIT_STACKLIMIT && options == 0)
        rc = pcre2_match(code_, subject, text.size(), 0, PCRE2_NO_JIT, state.Data(), state.Context());
    pairs = pcre2_get_ovector_pointer(state.Data());
    count = pcre2_get_ovector_count(state.Data());
    return rc;
}

int Regex::Exec(std::string_view text, Match& match, Run run) const
{
    const PCRE2_SIZE* pairs = nullptr;
    uint32_t n = 0;
    const int rc = Execute(text, run, pairs, n);
    match.count = rc;
    if (rc < 0)
        return rc;
    for (int i = 0; i < Match::kPairs * 2; ++i) {
        const PCRE2_SIZE at = static_cast<uint32_t>(i) < 2 * n ? pairs[i] : PCRE2_UNSET;
        match.ovector[i] = at == PCRE2_UNSET ? -1 : static_cast<int>(at);
    }
    return rc;
}

bool Regex::MatchesAtStart(std::string_view text, Run run) const
{
    // Only where the match starts counts: the pairs are not copied out.
    const PCRE2_SIZE* pairs = nullptr;
    uint32_t n = 0;
    return Execute(text, run, pairs, n) >= 0 && n > 0 && pairs[0] == 0;
}

bool Regex::Search(std::string_view text, Match& match) const { return Exec(text, match) >= 0; }

bool Regex::NamedGroup(std::string_view text, const Match& match, const char* name, std::string& out) const
{
    int n = pcre2_substring_number_from_name(code_, reinterpret_cast<PCRE2_SPTR>(name));
    if (n < 0 || n >= Match::kPairs)
        return false;
    if (match.count > 0 && n >= match.count)
        return false;
    int b = match.ovector[2 * n], e = match.ovector[2 * n + 1];
    if (b < 0 || e < b || static_cast<std::size_t>(e) > text.size())
        return false;
    out.assign(text.data() + b, static_cast<std::size_t>(e - b));
    return true;
}

}  // namespace pellor
