#include "pellor/automation/engine/PatternDatabase.h"

#include <hs/hs.h>

#include "pellor/automation/engine/DatabaseCompiler.h"

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <utility>

namespace pellor {

namespace {

std::atomic<uint64_t> g_serials{0};

// A thread's scratch, grown to fit each database it scans with.
struct ThreadScratch {
    hs_scratch_t* scratch = nullptr;
    uint64_t fitted = 0;
    ~ThreadScratch()
    {
        if (scratch)
            hs_free_scratch(scratch);
    }
};
thread_local ThreadScratch t_scratch;
thread_local std::string t_marked;

// Anchored expressions compile slowly (seconds for a thousand); instead
// each is searched for behind a byte put before the text, which only the
// first position has (a line holding one more only widens the search).
constexpr char kStartMark = '\0';

constexpr unsigned kFlags = HS_FLAG_PREFILTER | HS_FLAG_SINGLEMATCH;

int OnMatch(unsigned int id, unsigned long long, unsigned long long, unsigned int, void* context)
{
    static_cast<std::vector<uint32_t>*>(context)->push_back(id);
    return 0;
}

std::mutex g_refuseMutex;
std::function<bool(std::string_view)> g_refuse;

// The first expression a test has the compile refuse; -1: none.
int RefusedForTest(const std::vector<const char*>& texts)
{
    std::lock_guard lock(g_refuseMutex);
    for (std::size_t i = 0; g_refuse && i < texts.size(); ++i)
        if (g_refuse(texts[i]))
            return static_cast<int>(i);
    return -1;
}

} // namespace

void PatternDatabase::RefuseInCompileForTest(std::function<bool(std::string_view expression)> refuse)
{
    std::lock_guard lock(g_refuseMutex);
    g_refuse = std::move(refuse);
}

// What the compile thread works on and publishes: the inputs until the
// compile ends, then the database and the ids only the whole compile
// refused, written before done is set and never after.
struct PatternDatabase::Compile {
    std::vector<std::string> source;
    std::vector<uint32_t> ids;
    uint64_t serial = 0; // tells a thread's scratch which databases it fits
    hs_database_t* db = nullptr;
    std::vector<uint32_t> refused;
    bool failed = false;
    std::atomic<bool> done{false};
    std::mutex mutex;
    std::condition_variable ended;

    ~Compile()
    {
        if (db)
            hs_free_database(db);
    }
    void Run();
};

void PatternDatabase::Compile::Run()
{
    std::vector<const char*> texts;
    std::vector<unsigned> flags(source.size(), kFlags);
    std::vector<uint32_t> kept = ids;
    for (const std::string& s : source)
        texts.push_back(s.c_str());
    // The compiler names one expression it cannot take at a time: that one
    // is left out and the rest tried again.
    while (!texts.empty()) {
        hs_compile_error_t* error = nullptr;
        hs_database_t* built = nullptr;
        const int forced = RefusedForTest(texts);
        if (forced < 0 && hs_compile_multi(texts.data(), flags.data(), kept.data(), static_cast<unsigned>(texts.size()),
                                           HS_MODE_BLOCK, nullptr, &built, &error) == HS_SUCCESS) {
            db = built;
            break;
        }
        const int bad = forced >= 0 ? forced : error ? error->expression : -1;
        if (error)
            hs_free_compile_error(error);
        if (bad < 0 || static_cast<std::size_t>(bad) >= texts.size()) {
            failed = true;
            break;
        }
        refused.push_back(kept[static_cast<std::size_t>(bad)]);
        texts.erase(texts.begin() + bad);
        flags.erase(flags.begin() + bad);
        kept.erase(kept.begin() + bad);
    }
    texts.clear();
    std::vector<std::string>().swap(source);
    {
        std::lock_guard lock(mutex);
        done.store(true, std::memory_order_release);
    }
    ended.notify_all();
}

PatternDatabase::~PatternDatabase() = default;
PatternDatabase::PatternDatabase(PatternDatabase&& other) noexcept = default;
PatternDatabase& PatternDatabase::operator=(PatternDatabase&& other) noexcept = default;

void PatternDatabase::Build(const std::vector<std::string>& expressions, const std::vector<uint32_t>& ids,
                            bool atStart, std::vector<uint32_t>& refused)
{
    // The compile of an earlier build, if it has not started, is skipped.
    compile_.reset();
    atStart_ = atStart;
    auto compile = std::make_shared<Compile>();
    // Each expression alone first: one the compiler refuses (one that may
    // match the empty text among them) is left out before the whole build.
    for (std::size_t i = 0; i < expressions.size(); ++i) {
        std::string text = atStart ? "\\x00" + expressions[i] : expressions[i];
        hs_expr_info_t* info = nullptr;
        hs_compile_error_t* error = nullptr;
        if (hs_expression_info(text.c_str(), kFlags, &info, &error) != HS_SUCCESS || !info ||
            info->min_width <= (atStart ? 1u : 0u)) {
            refused.push_back(ids[i]);
        } else {
            compile->source.push_back(std::move(text));
            compile->ids.push_back(ids[i]);
        }
        if (info)
            std::free(info);
        if (error)
            hs_free_compile_error(error);
    }
    if (compile->ids.empty())
        return;
    compile->serial = ++g_serials;
    compile_ = std::move(compile);
    DatabaseCompiler::Shared().Post([wanted = std::weak_ptr<Compile>(compile_)]() -> DatabaseCompiler::Task {
        std::shared_ptr<Compile> c = wanted.lock();
        if (!c)
            return {};
        return [c] { c->Run(); };
    });
}

bool PatternDatabase::WaitReady(std::chrono::milliseconds timeout) const
{
    if (!compile_ || compile_->done.load(std::memory_order_acquire))
        return true;
    std::unique_lock lock(compile_->mutex);
    return compile_->ended.wait_for(lock, timeout,
                                    [&] { return compile_->done.load(std::memory_order_acquire); });
}

bool PatternDatabase::Scan(std::string_view text, std::vector<uint32_t>& ids) const
{
    if (!compile_)
        return true;
    const Compile& c = *compile_;
    if (!c.done.load(std::memory_order_acquire) || c.failed)
        return false;
    if (c.db) {
        if (t_scratch.fitted != c.serial) {
            if (hs_alloc_scratch(c.db, &t_scratch.scratch) != HS_SUCCESS) {
                t_scratch.fitted = 0;
                return false;
            }
            t_scratch.fitted = c.serial;
        }
        if (atStart_) {
            t_marked.assign(1, kStartMark);
            t_marked.append(text);
            text = t_marked;
        }
        if (hs_scan(c.db, text.data(), static_cast<unsigned>(text.size()), 0, t_scratch.scratch, OnMatch, &ids) !=
            HS_SUCCESS)
            return false;
    }
    // Not known to match nothing: a candidate on every line.
    ids.insert(ids.end(), c.refused.begin(), c.refused.end());
    return true;
}

}  // namespace pellor
