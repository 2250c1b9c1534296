#pragma once
// Script and line files for the trigger benchmark: a script of shared
// triggers (wildcard and regular-expression patterns, mixed) in the script
// file format, and GBK lines of which about one in a hundred fires one.
#include <cstddef>
#include <string>

struct TriggerBenchCorpus {
    // The whole script file's text.
    static std::string Script(std::size_t triggers);
    // Lines, one a line, "\n" after each.
    static std::string Lines(std::size_t triggers, std::size_t lines, unsigned seed);
};
