#include "pellor/automation/engine/PatternDatabase.h"

#include <hs/hs.h>

#include <atomic>
#include <cstdlib>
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

} // namespace

PatternDatabase::~PatternDatabase() { Free(); }

PatternDatabase::PatternDatabase(PatternDatabase&& other) noexcept
    : db_(std::exchange(other.db_, nullptr)), atStart_(other.atStart_), serial_(other.serial_)
{
}

PatternDatabase& PatternDatabase::operator=(PatternDatabase&& other) noexcept
{
    if (this != &other) {
        Free();
        db_ = std::exchange(other.db_, nullptr);
        atStart_ = other.atStart_;
        serial_ = other.serial_;
    }
    return *this;
}

void PatternDatabase::Free()
{
    if (db_)
        hs_free_database(db_);
    db_ = nullptr;
}

void PatternDatabase::Build(const std::vector<std::string>& expressions, const std::vector<uint32_t>& ids,
                            bool atStart, std::vector<uint32_t>& refused)
{
    Free();
    atStart_ = atStart;
    std::vector<std::string> marked;
    if (atStart) {
        for (const std::string& e : expressions)
            marked.push_back("\\x00" + e);
    }
    const std::vector<std::string>& source = atStart ? marked : expressions;
    // Each expression alone first: one the compiler refuses (one that may
    // match the empty text among them) is left out before the whole build.
    std::vector<const char*> texts;
    std::vector<unsigned> flags, kept;
    for (std::size_t i = 0; i < source.size(); ++i) {
        hs_expr_info_t* info = nullptr;
        hs_compile_error_t* error = nullptr;
        if (hs_expression_info(source[i].c_str(), kFlags, &info, &error) != HS_SUCCESS || !info ||
            info->min_width <= (atStart ? 1u : 0u)) {
            refused.push_back(ids[i]);
        } else {
            texts.push_back(source[i].c_str());
            flags.push_back(kFlags);
            kept.push_back(ids[i]);
        }
        if (info)
            std::free(info);
        if (error)
            hs_free_compile_error(error);
    }
    while (!texts.empty()) {
        hs_compile_error_t* error = nullptr;
        hs_database_t* db = nullptr;
        if (hs_compile_multi(texts.data(), flags.data(), kept.data(), static_cast<unsigned>(texts.size()),
                             HS_MODE_BLOCK, nullptr, &db, &error) == HS_SUCCESS) {
            db_ = db;
            break;
        }
        const int bad = error ? error->expression : -1;
        if (error)
            hs_free_compile_error(error);
        if (bad < 0 || static_cast<std::size_t>(bad) >= texts.size()) {
            refused.insert(refused.end(), kept.begin(), kept.end());
            break;
        }
        refused.push_back(kept[static_cast<std::size_t>(bad)]);
        texts.erase(texts.begin() + bad);
        flags.erase(flags.begin() + bad);
        kept.erase(kept.begin() + bad);
    }
    serial_ = ++g_serials;
}

bool PatternDatabase::Scan(std::string_view text, std::vector<uint32_t>& ids) const
{
    if (!db_)
        return true;
    if (t_scratch.fitted != serial_) {
        if (hs_alloc_scratch(db_, &t_scratch.scratch) != HS_SUCCESS) {
            t_scratch.fitted = 0;
            return false;
        }
        t_scratch.fitted = serial_;
    }
    if (atStart_) {
        t_marked.assign(1, kStartMark);
        t_marked.append(text);
        text = t_marked;
    }
    return hs_scan(db_, text.data(), static_cast<unsigned>(text.size()), 0, t_scratch.scratch, OnMatch, &ids) ==
           HS_SUCCESS;
}

}  // namespace pellor
