#pragma once
#include <cstdint>

namespace kestrin {

// One toneless syllable and the first GB2312 level-1 code (minus 65536) read with it.
struct PinyinSyllable {
    const char* syllable;
    int32_t start;
};

constexpr int kPinyinSyllableCount = 396;
// In ascending order of start.
extern const PinyinSyllable kPinyinSyllables[kPinyinSyllableCount];

}  // namespace kestrin
