// Runs a libFuzzer-style harness under AFL++: built with afl-g++-fast (and
// AFL_PERSISTENT set) it loops in persistent mode over the shared-memory test
// case; otherwise (afl-g++'s classic mode has no persistent runtime, or any
// other compiler) it runs the harness once over standard input or a file
// named on the command line, which is also how a saved crash is replayed.
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

#if defined(__AFL_FUZZ_TESTCASE_LEN) && defined(AFL_PERSISTENT)
__AFL_FUZZ_INIT();
#endif

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
#if defined(__AFL_FUZZ_TESTCASE_LEN) && defined(AFL_PERSISTENT)
    if (argc < 2) {
        __AFL_INIT();
        const unsigned char* buffer = __AFL_FUZZ_TESTCASE_BUF;
        while (__AFL_LOOP(10000)) {
            const std::size_t n = static_cast<std::size_t>(__AFL_FUZZ_TESTCASE_LEN);
            // A copy of its own size, so a read past the end is a read past a block.
            std::vector<uint8_t> input(buffer, buffer + n);
            LLVMFuzzerTestOneInput(input.data(), input.size());
        }
        return 0;
    }
#endif
    std::vector<uint8_t> input;
    if (argc >= 2) {
        std::ifstream in(argv[1], std::ios::binary);
        input.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } else {
        input.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    }
    LLVMFuzzerTestOneInput(input.data(), input.size());
    return 0;
}
