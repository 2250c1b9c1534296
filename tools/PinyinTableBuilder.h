#pragma once
// Derives the syllable table of the pinyin name conversion: the toneless
// readings of the GB2312 level-1 characters (0xB0A1-0xD7F9, which that standard
// orders by reading), one row per syllable with the code of its first character.
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

class PinyinTableBuilder {
public:
    struct Row {
        std::string syllable;
        int32_t start; // the first character's GBK code minus 65536
    };

    // Unihan_Readings.txt: every reading field (kMandarin, kHanyuPinyin, kXHC1983,
    // kTGHZ2013, kHanyuPinlu) adds its syllables to the character's candidates.
    bool ReadUnihan(const std::string& path, std::string* error);
    // Candidates of one code point, as toneless ASCII (ü as v; lüe, nüe as lue, nue).
    void AddReadings(uint32_t codePoint, const std::string& utf8Field);
    // Splits the level-1 characters into runs of one syllable each, in the
    // standard's order, with as few runs and outliers as possible.
    std::vector<Row> Build() const;
    // The C++ source of the table for the client.
    static std::string Source(const std::vector<Row>& rows);
    // Toneless ASCII of one pinyin syllable with tone marks; empty when not pinyin.
    static std::string Toneless(const std::string& utf8Syllable);

private:
    std::map<uint32_t, std::set<std::string>> readings_;
};
