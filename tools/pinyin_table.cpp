// pinyin-table UNIHAN_READINGS OUT.cpp: derives the syllable table of the
// pinyin name conversion and checks it against the rows the client relies on.
// Run by hand (bzcat /usr/share/unicode/Unihan_Readings.txt.bz2 > Unihan_Readings.txt);
// the output is committed as kestrin/scene/PinyinSyllables.cpp.
#include "tools/PinyinTableBuilder.h"

#include <cstdio>
#include <fstream>

namespace {

struct Known {
    const char* syllable;
    int32_t start;
};

// Rows fixed by the name conversion: the first and last eight.
constexpr Known kFirst[] = {{"a", -20319}, {"ai", -20317}, {"an", -20304}, {"ang", -20295},
                            {"ao", -20292}, {"ba", -20283}, {"bai", -20265}, {"ban", -20257}};
constexpr Known kLast[] = {{"zi", -10296}, {"zong", -10281}, {"zou", -10274}, {"zu", -10270},
                           {"zuan", -10262}, {"zui", -10260}, {"zun", -10256}, {"zuo", -10254}};
constexpr std::size_t kRows = 396;
constexpr const char* kMustHave[] = {"lue", "nue", "me", "o", "yo", "lv", "nv"};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: pinyin-table UNIHAN_READINGS OUT.cpp\n");
        return 2;
    }
    PinyinTableBuilder builder;
    std::string error;
    if (!builder.ReadUnihan(argv[1], &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    const auto rows = builder.Build();
    bool ok = rows.size() == kRows;
    if (!ok)
        std::fprintf(stderr, "%zu rows, expected %zu\n", rows.size(), kRows);
    for (std::size_t i = 0; ok && i < 8; ++i) {
        const auto& first = rows[i];
        const auto& last = rows[rows.size() - 8 + i];
        if (first.syllable != kFirst[i].syllable || first.start != kFirst[i].start || last.syllable != kLast[i].syllable ||
            last.start != kLast[i].start) {
            std::fprintf(stderr, "row %zu or %zu differs\n", i, rows.size() - 8 + i);
            ok = false;
        }
    }
    for (const char* s : kMustHave) {
        bool found = false;
        for (const auto& r : rows)
            found |= r.syllable == s;
        if (!found) {
            std::fprintf(stderr, "no row %s\n", s);
            ok = false;
        }
    }
    for (std::size_t i = 1; i < rows.size(); ++i)
        if (rows[i].start <= rows[i - 1].start)
            ok = false;
    if (!ok) {
        for (const auto& r : rows)
            std::fprintf(stderr, "%s %d\n", r.syllable.c_str(), r.start);
        return 1;
    }
    std::ofstream out(argv[2], std::ios::binary);
    out << PinyinTableBuilder::Source(rows);
    return out ? 0 : 1;
}
