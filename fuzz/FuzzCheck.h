#pragma once
// A harness's own check: says which one failed, then aborts so the driver
// keeps the input.
#include <cstdio>
#include <cstdlib>

inline void FuzzCheck(bool holds, const char* what)
{
    if (!holds) {
        std::fprintf(stderr, "==fuzz== check failed: %s\n", what);
        std::abort();
    }
}
