#pragma once
#include <cstddef>

namespace kestrin {

// Text helpers the menus use to build commands, on NUL-ended byte buffers.

// Replaces every occurrence of pattern in text; the result is cut (never
// inside a double-byte character) to fit capacity bytes with its NUL.
void ReplaceAll(char* text, const char* pattern, const char* replacement, std::size_t capacity);

// Cuts text at its first blank and copies what follows into rest, which holds
// size bytes with the NUL; rest is empty when no word follows.
void SplitFirstWord(char* text, char* rest, std::size_t size);

}  // namespace kestrin
