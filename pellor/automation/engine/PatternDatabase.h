#pragma once
// Many expressions in one Vectorscan database compiled in prefilter mode:
// one pass over a line names every expression that may match it (never
// fewer than match, possibly more). Each thread that scans has scratch
// space of its own.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct hs_database;

namespace pellor {

class PatternDatabase {
public:
    PatternDatabase() = default;
    ~PatternDatabase();
    PatternDatabase(const PatternDatabase&) = delete;
    PatternDatabase& operator=(const PatternDatabase&) = delete;
    PatternDatabase(PatternDatabase&& other) noexcept;
    PatternDatabase& operator=(PatternDatabase&& other) noexcept;

    // Compiles the expressions under their ids; those the database refuses
    // come back in refused and are never reported. atStart: the expressions
    // count only where they match from the text's first byte.
    void Build(const std::vector<std::string>& expressions, const std::vector<uint32_t>& ids, bool atStart,
               std::vector<uint32_t>& refused);
    bool Empty() const { return db_ == nullptr; }
    // Appends the id of every expression that may match the text, each
    // once; false when the scan could not run (then any may match).
    bool Scan(std::string_view text, std::vector<uint32_t>& ids) const;

private:
    void Free();

    hs_database* db_ = nullptr;
    bool atStart_ = false;
    uint64_t serial_ = 0; // tells a thread's scratch which databases it fits
};

}  // namespace pellor
