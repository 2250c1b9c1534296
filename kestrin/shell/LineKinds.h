#pragma once

namespace kestrin {

// Which output view a line of server text belongs to when messages are
// classified: chat in the general view, fight lines in the fight view.

// True when the word is not empty and occurs in the text as a run of bytes
// (a two-byte character may start anywhere).
bool ContainsText(const char* text, const char* word);
bool IsChatLine(const char* text);
// A chat line is never a fight line.
bool IsFightLine(const char* text);

}  // namespace kestrin
