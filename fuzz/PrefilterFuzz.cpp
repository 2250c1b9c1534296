// The prefiltered engine against one that tests every pattern in order:
// the input's bytes choose a script from the pattern grammar (GBK text,
// backslashes before double-byte characters, classes, groups, comments,
// caseless parts, alternation, wildcards, captures, filters) and the lines.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "pellor/automation/engine/tests/PrefilterDifferential.h"

#include <cstdint>
#include <cstdio>

using namespace pellor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    PrefilterDifferential run([&](uint32_t n) { return static_cast<uint32_t>(in.Take<uint16_t>() % n); });
    const std::string problem = run.Run(ScratchFolder::Get().Path(), 40);
    if (!problem.empty())
        std::fprintf(stderr, "%s\n", problem.c_str());
    FuzzCheck(problem.empty(), "the prefiltered engine does what testing every pattern does");
    return 0;
}
