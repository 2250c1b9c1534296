#include "tools/PinyinTableBuilder.h"

#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>

using namespace platform;

namespace {

// Decodes UTF-8 into code points; bad bytes become U+FFFD.
std::u32string Decode(const std::string& s)
{
    std::u32string out;
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        if (n == 0 || i + n > s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n; ++k)
            cp = cp << 6 | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        out.push_back(cp);
        i += n;
    }
    return out;
}

char BaseLetter(char32_t c)
{
    switch (c) {
    case U'ā': case U'á': case U'ǎ': case U'à': return 'a';
    case U'ē': case U'é': case U'ě': case U'è': case U'ê': return 'e';
    case U'ī': case U'í': case U'ǐ': case U'ì': return 'i';
    case U'ō': case U'ó': case U'ǒ': case U'ò': return 'o';
    case U'ū': case U'ú': case U'ǔ': case U'ù': return 'u';
    case U'ǖ': case U'ǘ': case U'ǚ': case U'ǜ': case U'ü': return 'v';
    case U'ń': case U'ň': case U'ǹ': return 'n';
    case U'ḿ': return 'm';
    case 0x0304: case 0x0301: case 0x030C: case 0x0300: return '-'; // combining tone marks: dropped
    default: return c >= U'a' && c <= U'z' ? static_cast<char>(c) : 0;
    }
}

// GB2312 orders ü like u, after the plain u of the same spelling: lu, lü, luan, lüe.
std::pair<std::string, std::string> CollationKey(const std::string& s)
{
    std::string key = s;
    std::replace(key.begin(), key.end(), 'v', 'u');
    return {key, s};
}

} // namespace

std::string PinyinTableBuilder::Toneless(const std::string& utf8Syllable)
{
    std::string out;
    for (char32_t c : Decode(utf8Syllable)) {
        const char b = BaseLetter(c);
        if (b == 0)
            return {};
        if (b != '-')
            out.push_back(b);
    }
    if (out == "lve")
        out = "lue";
    if (out == "nve")
        out = "nue";
    return out;
}

void PinyinTableBuilder::AddReadings(uint32_t codePoint, const std::string& field)
{
    // Values are blank-separated; dictionary fields put "page.entry:" in front
    // and list several readings with commas; kHanyuPinlu adds "(count)".
    std::istringstream words(field);
    std::string word;
    while (words >> word) {
        const std::size_t colon = word.find(':');
        if (colon != std::string::npos)
            word = word.substr(colon + 1);
        const std::size_t paren = word.find('(');
        if (paren != std::string::npos)
            word = word.substr(0, paren);
        std::istringstream parts(word);
        std::string part;
        while (std::getline(parts, part, ',')) {
            const std::string t = Toneless(part);
            if (!t.empty())
                readings_[codePoint].insert(t);
        }
    }
}

bool PinyinTableBuilder::ReadUnihan(const std::string& path, std::string* error)
{
    std::ifstream in(path);
    if (!in) {
        if (error)
            *error = "cannot open " + path;
        return false;
    }
    static const std::set<std::string> kFields = {"kMandarin", "kHanyuPinyin", "kXHC1983", "kTGHZ2013",
                                                  "kHanyuPinlu"};
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("U+", 0) != 0)
            continue;
        const std::size_t tab1 = line.find('\t');
        const std::size_t tab2 = tab1 == std::string::npos ? tab1 : line.find('\t', tab1 + 1);
        if (tab2 == std::string::npos)
            continue;
        if (!kFields.count(line.substr(tab1 + 1, tab2 - tab1 - 1)))
            continue;
        const uint32_t cp = static_cast<uint32_t>(std::stoul(line.substr(2, tab1 - 2), nullptr, 16));
        AddReadings(cp, line.substr(tab2 + 1));
    }
    return true;
}

std::vector<PinyinTableBuilder::Row> PinyinTableBuilder::Build() const
{
    struct Char {
        int32_t code;
        std::set<std::string> candidates;
    };
    std::vector<Char> chars;
    std::set<std::pair<std::string, std::string>> ordered;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE; ++trail) {
            if (lead == 0xD7 && trail > 0xF9)
                break;
            const std::string gbk{static_cast<char>(lead), static_cast<char>(trail)};
            const std::u32string cps = Decode(TextCodec::GbkToUtf8(gbk));
            Char c{lead * 256 + trail - 65536, {}};
            if (cps.size() == 1) {
                auto it = readings_.find(cps[0]);
                if (it != readings_.end())
                    c.candidates = it->second;
            }
            for (const std::string& s : c.candidates)
                ordered.insert(CollationKey(s));
            chars.push_back(std::move(c));
        }
    }
    std::vector<std::string> syllables;
    for (const auto& k : ordered)
        syllables.push_back(k.second);
    const std::size_t n = chars.size(), m = syllables.size();
    if (n == 0 || m == 0)
        return {};
    // cost[i][s]: runs + outlier penalties with character i in the run of
    // syllable s; runs follow the collation, so no syllable comes twice.
    constexpr int kOutlier = 3, kNever = std::numeric_limits<int>::max() / 4;
    std::vector<std::vector<int>> cost(n, std::vector<int>(m, kNever));
    std::vector<std::vector<int>> from(n, std::vector<int>(m, -1));
    auto has = [&](std::size_t i, std::size_t s) { return chars[i].candidates.count(syllables[s]) != 0; };
    for (std::size_t s = 0; s < m; ++s)
        if (has(0, s))
            cost[0][s] = 1;
    for (std::size_t i = 1; i < n; ++i) {
        int bestBefore = kNever, bestFrom = -1;
        for (std::size_t s = 0; s < m; ++s) {
            const bool fits = has(i, s);
            if (cost[i - 1][s] < kNever) {
                cost[i][s] = cost[i - 1][s] + (fits ? 0 : kOutlier);
                from[i][s] = static_cast<int>(s);
            }
            if (fits && bestBefore < kNever && bestBefore + 1 < cost[i][s]) {
                cost[i][s] = bestBefore + 1;
                from[i][s] = bestFrom;
            }
            if (cost[i - 1][s] < bestBefore) {
                bestBefore = cost[i - 1][s];
                bestFrom = static_cast<int>(s);
            }
        }
    }
    std::size_t s = static_cast<std::size_t>(
        std::min_element(cost[n - 1].begin(), cost[n - 1].end()) - cost[n - 1].begin());
    std::vector<int> label(n);
    for (std::size_t i = n; i-- > 0;) {
        label[i] = static_cast<int>(s);
        if (i > 0)
            s = static_cast<std::size_t>(from[i][s]);
    }
    std::vector<Row> rows;
    for (std::size_t i = 0; i < n; ++i)
        if (i == 0 || label[i] != label[i - 1])
            rows.push_back({syllables[static_cast<std::size_t>(label[i])], chars[i].code});
    return rows;
}

std::string PinyinTableBuilder::Source(const std::vector<Row>& rows)
{
    std::string out = "// Generated by tools/pinyin-table from Debian's unicode-data (Unihan readings); do not edit.\n"
                      "#include \"kestrin/scene/PinyinSyllables.h\"\n\n"
                      "namespace kestrin {\n\n"
                      "const PinyinSyllable kPinyinSyllables[kPinyinSyllableCount] = {\n";
    for (const Row& r : rows)
        out += "    {\"" + r.syllable + "\", " + std::to_string(r.start) + "},\n";
    out += "};\n\n}  // namespace kestrin\n";
    return out;
}
