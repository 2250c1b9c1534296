#pragma once
// Script and line files for the trigger benchmark, in the script file
// format: today's corpus (shared triggers of wildcard and regular-expression
// patterns, mixed, over GBK lines of which about one in a hundred fires),
// and scripts of one form each over one common line file.
#include <cstddef>
#include <string>
#include <vector>

struct TriggerBenchCorpus {
    // The whole script file's text.
    static std::string Script(std::size_t triggers);
    // Lines, one a line, "\n" after each.
    static std::string Lines(std::size_t triggers, std::size_t lines, unsigned seed);

    // The forms: "distinctive" (a literal of the trigger's own), "fifth" (its
    // only literal in a fifth of the lines), "every" (its only literal in
    // every line), "classes" (classes only, no literal), "alternation" (at
    // the top level), "star" (the first trigger '*', then distinctive ones)
    // and "mix" (all of them in turn).
    static const std::vector<std::string>& Forms();
    static std::string FormScript(const std::string& form, std::size_t triggers);
    // The one line file every form runs over.
    static std::string FormLines(std::size_t lines, unsigned seed);
};
