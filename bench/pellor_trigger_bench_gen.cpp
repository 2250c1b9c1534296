// Writes a script of N shared triggers and a file of M lines for
// pellor_trigger_bench: pellor_trigger_bench_gen <script.ini> <lines.txt> N M
#include "pellor_trigger_bench_corpus.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <script.ini> <lines.txt> <triggers> <lines>\n", argv[0]);
        return 2;
    }
    const std::size_t triggers = std::strtoul(argv[3], nullptr, 10);
    const std::size_t lines = std::strtoul(argv[4], nullptr, 10);
    std::ofstream(argv[1], std::ios::binary) << TriggerBenchCorpus::Script(triggers);
    std::ofstream(argv[2], std::ios::binary) << TriggerBenchCorpus::Lines(triggers, lines, 1);
    return 0;
}
