// Runs a libFuzzer-style harness without libFuzzer (clang cannot build our
// GB18030 sources): replays the given corpus files and folders, then tries a
// bounded number of mutated inputs from a fixed seed, so every run of CI
// tries the same inputs. A crash leaves its input in crash-<hash>.
//
//   fuzz_x [-runs=N] [-max_total_time=S] [-seed=K] [-max_len=L] [-timeout=S] PATH...
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <random>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
// Weak, so a harness without this function still links. Its address is then null, which main
// tests; the sanitizer hook below works the same way.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));
extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

#if defined(__SANITIZE_ADDRESS__)
// Like libFuzzer's malloc limit: a reader that asks for an absurd block is a
// finding, and a refused nothrow allocation must be handled by the reader.
extern "C" const char* __asan_default_options()
{
    // The 512 here and kAllocationLimit below are the same limit; change both, or the two builds
    // refuse different sizes.
    return "allocator_may_return_null=1:max_allocation_size_mb=512:detect_leaks=1";
}
#endif

namespace {
// The input being run, kept here because the failure handlers get no argument that leads to it.
std::vector<uint8_t> g_current;
void SaveCurrent();
void Say(const char* text);
} // namespace

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// The same limit in the plain build, where the sanitizer's allocator is not
// there to keep it: a refused nothrow allocation returns null, a refused
// throwing one is a finding.
namespace {
constexpr std::size_t kAllocationLimit = std::size_t{512} << 20;

// Sizes up to and including the limit go to malloc. Above it the nothrow forms get null, while the
// throwing forms save the input and abort, so a catch of bad_alloc in the tested code cannot hide
// the request.
void* Allocate(std::size_t size, bool nothrow)
{
    if (size > kAllocationLimit) {
        if (nothrow)
            return nullptr;
        Say("\n==fuzz== allocation beyond the 512 MiB limit\n");
        SaveCurrent();
        std::abort();
    }
    // malloc(0) may return null, which would look like a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    if (nothrow)
        return nullptr;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return Allocate(size, false); }
void* operator new[](std::size_t size) { return Allocate(size, false); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size, true); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
#endif

namespace {

char g_crashName[64] = "";

void Say(const char* text)
{
    ssize_t ignored = write(2, text, std::strlen(text));
    (void)ignored;
}

// The name comes from a hash of the bytes, each xored in and then multiplied, so saving the same
// input twice rewrites one file instead of leaving two. An empty input leaves an empty file.
void SaveCurrent()
{
    uint64_t h = 1469598103934665603ull;
    for (uint8_t b : g_current)
        h = (h ^ b) * 1099511628211ull;
    std::snprintf(g_crashName, sizeof g_crashName, "crash-%016llx", static_cast<unsigned long long>(h));
    if (FILE* f = std::fopen(g_crashName, "wb")) {
        if (!g_current.empty())
            std::fwrite(g_current.data(), 1, g_current.size(), f);
        std::fclose(f);
    }
    Say("\n==fuzz== input of this failure saved as ");
    Say(g_crashName);
    Say("\n");
}

// Saves the input, then restores the default action and raises the signal again, so the process
// dies of it and the caller sees a failure. A signal is blocked while its handler runs, so the
// raise takes effect on return. A timeout ends as SIGABRT.
void OnSignal(int sig)
{
    Say(sig == SIGALRM ? "\n==fuzz== one input ran past its time limit\n" : "\n==fuzz== fatal signal\n");
    SaveCurrent();
    std::signal(sig, SIG_DFL);
    if (sig == SIGALRM)
        sig = SIGABRT;
    std::raise(sig);
}

// runs and seconds both bound the mutated inputs, whichever is reached first; the replay heeds
// neither. A timeout of 0 sets no limit, because alarm(0) only cancels.
struct Options {
    long runs = 1000;
    double seconds = 10;
    uint64_t seed = 1;
    std::size_t maxLen = 4096;
    unsigned timeout = 20;
    std::vector<std::string> paths;
};

// Takes "-runs=500" for the name "-runs" and leaves "500" in value. The character after the name
// must be '=', so "-runs" alone and "-runsx=5" are refused and value stays as it was.
bool Flag(const char* arg, const char* name, std::string& value)
{
    std::size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || arg[n] != '=')
        return false;
    value = arg + n + 1;
    return true;
}

// The strto functions give 0 where there are no digits, so "-runs=" asks for no mutations. An
// unknown option is reported and passed over.
Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string v;
        if (Flag(argv[i], "-runs", v))
            o.runs = std::strtol(v.c_str(), nullptr, 10);
        else if (Flag(argv[i], "-max_total_time", v))
            o.seconds = std::strtod(v.c_str(), nullptr);
        else if (Flag(argv[i], "-seed", v))
            o.seed = std::strtoull(v.c_str(), nullptr, 10);
        else if (Flag(argv[i], "-max_len", v))
            o.maxLen = std::strtoul(v.c_str(), nullptr, 10);
        else if (Flag(argv[i], "-timeout", v))
            o.timeout = static_cast<unsigned>(std::strtoul(v.c_str(), nullptr, 10));
        else if (argv[i][0] == '-')
            std::fprintf(stderr, "==fuzz== ignoring %s\n", argv[i]);
        else
            o.paths.push_back(argv[i]);
    }
    return o;
}

// A file that cannot be opened reads as an empty input, not as an error.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Files in name order, so the replay and the mutations are the same every run.
std::vector<std::vector<uint8_t>> LoadCorpus(const std::vector<std::string>& paths)
{
    std::vector<std::filesystem::path> files;
    for (const std::string& p : paths) {
        std::error_code ec;
        if (std::filesystem::is_directory(p, ec)) {
            for (const auto& e : std::filesystem::recursive_directory_iterator(p, ec))
                if (e.is_regular_file())
                    files.push_back(e.path());
        } else {
            files.emplace_back(p);
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<std::vector<uint8_t>> corpus;
    for (const auto& f : files)
        corpus.push_back(ReadFile(f));
    return corpus;
}

int Run(const std::vector<uint8_t>& input, unsigned timeout)
{
    // The copy and the alarm come before the call, so a crash or timeout inside it finds its
    // input. The alarm is cancelled afterwards, so it cannot strike between inputs.
    g_current = input;
    alarm(timeout);
    // A copy of its own, so reads past the end are seen by the address checker.
    std::unique_ptr<uint8_t[]> copy(new uint8_t[input.size() ? input.size() : 1]);
    if (!input.empty())
        std::memcpy(copy.get(), input.data(), input.size());
    int rc = LLVMFuzzerTestOneInput(copy.get(), input.size());
    alarm(0);
    return rc;
}

// Makes a new input from a corpus entry by one to eight small steps. The seed and the corpus order
// fix the sequence, so adding or dropping a random draw changes the inputs that follow.
class Mutator {
public:
    Mutator(uint64_t seed, const std::vector<std::vector<uint8_t>>& corpus, std::size_t maxLen)
        : rng_(seed), corpus_(corpus), maxLen_(maxLen)
    {
    }

    std::vector<uint8_t> Next()
    {
        std::vector<uint8_t> data = corpus_.empty() ? std::vector<uint8_t>{} : corpus_[Below(corpus_.size())];
        std::size_t steps = 1 + Below(8);
        for (std::size_t i = 0; i < steps; ++i)
            Step(data);
        if (data.size() > maxLen_)
            data.resize(maxLen_);
        return data;
    }

private:
    // A number from 0 to n - 1, or 0 when n is 0. The plain remainder comes out the same with
    // every library, which the standard distributions do not promise.
    std::size_t Below(std::size_t n) { return n ? static_cast<std::size_t>(rng_() % n) : 0; }

    const std::vector<uint8_t>& Other() { return corpus_[Below(corpus_.size())]; }

    void Step(std::vector<uint8_t>& d)
    {
        static const uint32_t kNumbers[] = {0, 1, 0x7F, 0x80, 0xFF, 0x7FFF, 0x8000, 0xFFFF,
                                            0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu, 0x10000, 1040, 4096};
        // Order matters: the first eight are the decimal numbers that case 9 draws with Below(8),
        // so a new number belongs among them with that bound raised.
        static const char* const kTexts[] = {"0", "-1", "2147483647", "-2147483648", "2147483648",
                                             "9223372036854775807", "-9223372036854775808",
                                             "99999999999999999999", "\t", "&", "=", "\\", "..", "/",
                                             "[", "]", "\xB0\xA1", "\xFF", "%s%n"};
        switch (Below(11)) {
        case 0: // flip a bit
            if (!d.empty())
                d[Below(d.size())] ^= static_cast<uint8_t>(1u << Below(8));
            break;
        case 1: // set a byte
            if (!d.empty())
                d[Below(d.size())] = static_cast<uint8_t>(rng_());
            break;
        case 2: { // insert bytes
            std::size_t at = Below(d.size() + 1), n = 1 + Below(8);
            std::vector<uint8_t> b(n);
            for (uint8_t& x : b)
                x = static_cast<uint8_t>(rng_());
            d.insert(d.begin() + static_cast<long>(at), b.begin(), b.end());
            break;
        }
        case 3: // erase a range
            if (!d.empty()) {
                // Bounding n by what is left keeps the range inside: with 12 bytes and at = 10, n
                // is 1 or 2.
                std::size_t at = Below(d.size()), n = 1 + Below(std::min<std::size_t>(d.size() - at, 64));
                d.erase(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + n));
            }
            break;
        case 4: // repeat a range
            if (!d.empty() && d.size() < maxLen_) {
                std::size_t at = Below(d.size()), n = 1 + Below(std::min<std::size_t>(d.size() - at, 256));
                // Copied out first, as insert may not take iterators into its own vector. Two more
                // copies of "bc" turn "abcd" into "abcbcbcd".
                std::vector<uint8_t> piece(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(at + n));
                std::size_t times = 1 + Below(4);
                for (std::size_t t = 0; t < times; ++t)
                    d.insert(d.begin() + static_cast<long>(at), piece.begin(), piece.end());
            }
            break;
        case 5: { // a piece of another seed
            const std::vector<uint8_t>& o = Other();
            if (!o.empty()) {
                std::size_t from = Below(o.size()), n = 1 + Below(std::min<std::size_t>(o.size() - from, 128));
                std::size_t at = Below(d.size() + 1);
                d.insert(d.begin() + static_cast<long>(at), o.begin() + static_cast<long>(from),
                         o.begin() + static_cast<long>(from + n));
            }
            break;
        }
        case 6: { // cross over: our head, another's tail
            const std::vector<uint8_t>& o = Other();
            // Either part may be empty: "ABCD" cut at 2 with "wxyz" from 3 gives "ABz", while 0
            // and 0 give the other entry whole.
            std::size_t cut = Below(d.size() + 1), from = Below(o.size() + 1);
            d.resize(cut);
            d.insert(d.end(), o.begin() + static_cast<long>(from), o.end());
            break;
        }
        case 7: // an interesting binary number, either byte order
            if (d.size() >= 4) {
                uint32_t v = kNumbers[Below(std::size(kNumbers))];
                if (Below(2))
                    v = __builtin_bswap32(v);
                // The width is 1, 2 or 4, and the size check above keeps d.size() - width from
                // wrapping. At width 4 on a little-endian machine 0x10000 goes in as 00 00 01 00,
                // or swapped as 00 01 00 00.
                std::size_t width = std::size_t{1} << Below(3);
                std::size_t at = Below(d.size() - width + 1);
                std::memcpy(d.data() + at, &v, width);
            }
            break;
        case 8: { // an interesting text token
            std::string t = kTexts[Below(std::size(kTexts))];
            d.insert(d.begin() + static_cast<long>(Below(d.size() + 1)), t.begin(), t.end());
            break;
        }
        case 9: { // a decimal number replaced by an interesting one
            std::vector<std::size_t> starts;
            // Finds where each run of digits begins: "C=10&R=7" gives 2 and 7. A minus sign stays
            // outside, so "-12" replaced by "-1" becomes "--1".
            for (std::size_t i = 0; i < d.size(); ++i)
                if (d[i] >= '0' && d[i] <= '9' && (i == 0 || d[i - 1] < '0' || d[i - 1] > '9'))
                    starts.push_back(i);
            if (!starts.empty()) {
                std::size_t at = starts[Below(starts.size())], end = at;
                while (end < d.size() && d[end] >= '0' && d[end] <= '9')
                    ++end;
                std::string t = kTexts[Below(8)];
                d.erase(d.begin() + static_cast<long>(at), d.begin() + static_cast<long>(end));
                d.insert(d.begin() + static_cast<long>(at), t.begin(), t.end());
            }
            break;
        }
        default: // cut short
            if (!d.empty())
                d.resize(Below(d.size()));
            break;
        }
    }

    std::mt19937_64 rng_;
    // A reference, so the corpus must outlive the mutator and stay unchanged.
    const std::vector<std::vector<uint8_t>>& corpus_;
    std::size_t maxLen_;
};

} // namespace

int main(int argc, char** argv)
{
    // Called before the options are parsed, so the harness may change the arguments first.
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);
    Options o = ParseOptions(argc, argv);
    // Needed with a sanitizer too: its callback follows its own reports, not an alarm.
    std::signal(SIGALRM, OnSignal);
    if (__sanitizer_set_death_callback) {
        // The sanitizer reports faults itself and then calls us.
        __sanitizer_set_death_callback(SaveCurrent);
    } else {
        // On a stack of its own, so a stack overflow is reported too.
        static std::vector<char> altStack(1 << 16);
        // The buffer is static because it must stay in place for as long as the handlers are
        // installed.
        stack_t ss{};
        ss.ss_sp = altStack.data();
        ss.ss_size = altStack.size();
        sigaltstack(&ss, nullptr);
        struct sigaction sa{};
        sa.sa_handler = OnSignal;
        sa.sa_flags = SA_ONSTACK;
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
            sigaction(sig, &sa, nullptr);
    }

    std::vector<std::vector<uint8_t>> corpus = LoadCorpus(o.paths);
    for (const auto& input : corpus)
        Run(input, o.timeout);
    std::fprintf(stderr, "==fuzz== replayed %zu inputs\n", corpus.size());

    // The clock starts after the replay, so a large corpus takes nothing from the time for
    // mutations.
    const auto start = std::chrono::steady_clock::now();
    Mutator mutator(o.seed, corpus, o.maxLen);
    long done = 0;
    for (; done < o.runs; ++done) {
        // Checked between inputs, so the last one may run past the limit.
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > o.seconds)
            break;
        Run(mutator.Next(), o.timeout);
    }
    std::fprintf(stderr, "==fuzz== %ld mutated inputs from seed %llu\n", done,
                 static_cast<unsigned long long>(o.seed));
    return 0;
}
