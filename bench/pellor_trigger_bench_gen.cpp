// Writes files for pellor_trigger_bench:
//   pellor_trigger_bench_gen <script.ini> <lines.txt> N M
//     today's corpus: a script of N shared triggers and M lines;
//   pellor_trigger_bench_gen --forms <folder> [M]
//     one line file <folder>/lines.txt of M lines (100000) and, for every
//     form and N of 100, 1000 and 10000, the script <folder>/<form><N>.ini.
#include "pellor_trigger_bench_corpus.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc >= 3 && argc <= 4 && std::string(argv[1]) == "--forms") {
        const std::filesystem::path folder = argv[2];
        std::filesystem::create_directories(folder);
        const std::size_t lines = argc == 4 ? std::strtoul(argv[3], nullptr, 10) : 100000;
        std::ofstream(folder / "lines.txt", std::ios::binary) << TriggerBenchCorpus::FormLines(lines, 1);
        for (const std::string& form : TriggerBenchCorpus::Forms())
            for (std::size_t triggers : {100, 1000, 10000})
                std::ofstream(folder / (form + std::to_string(triggers) + ".ini"), std::ios::binary)
                    << TriggerBenchCorpus::FormScript(form, triggers);
        return 0;
    }
    if (argc != 5) {
        std::fprintf(stderr, "usage: %s <script.ini> <lines.txt> <triggers> <lines>\n"
                             "       %s --forms <folder> [lines]\n",
                     argv[0], argv[0]);
        return 2;
    }
    const std::size_t triggers = std::strtoul(argv[3], nullptr, 10);
    const std::size_t lines = std::strtoul(argv[4], nullptr, 10);
    std::ofstream(argv[1], std::ios::binary) << TriggerBenchCorpus::Script(triggers);
    std::ofstream(argv[2], std::ios::binary) << TriggerBenchCorpus::Lines(triggers, lines, 1);
    return 0;
}
