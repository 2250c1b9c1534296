// Its own test program: it replaces the global allocator to see the largest request that
// opening a member makes, and refuses any request above a cap instead of serving it.
#include "kestrin/view/EngineState.h"
#include "kestrin/view/ResourceFile.h"
#include "kestrin/view/tests/TestPack.h"
#include "kestrin/view/tests/ViewFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

constexpr std::size_t kCap = std::size_t(64) << 20;
// Constant-initialised, so allocations made by static objects before main can already use it.
std::atomic<std::size_t> g_largest{0};

void* Allocate(std::size_t n) noexcept
{
    // A failed exchange reloads seen, so the loop ends once n is stored or a request at least as
    // large is already recorded. Recording comes before the cap is applied, so a refused request
    // shows too.
    std::size_t seen = g_largest.load();
    while (n > seen && !g_largest.compare_exchange_weak(seen, n)) {
    }
    // malloc(0) may return null, which the callers take as a refusal, so one byte is requested
    // instead.
    return n > kCap ? nullptr : std::malloc(n ? n : 1);
}

} // namespace

void* operator new(std::size_t n)
{
    if (void* p = Allocate(n))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n)
{
    return operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept
{
    return Allocate(n);
}
void operator delete(void* p) noexcept
{
    // The memory comes from malloc, so every form of delete has to end in free.
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}

namespace kestrin {

namespace {

class PackAllocation : public ViewFixture {};

TEST_F(PackAllocation, ATinyPackClaimingTwoGigabytesCostsNothing)
{
    TestPack pk;
    pk.Add({"stored.txt", TestPack::Bytes("ABCD"), 0, INT32_MAX});
    pk.Add({"packed.txt", TestPack::Codes({65, 66, 257, 256}), 1, INT32_MAX});
    pk.Write(root + "/data.pk");
    ASSERT_TRUE(ReloadIndex());
    for (const char* name : {"stored.txt", "packed.txt"}) {
        SCOPED_TRACE(name);
        // Cleared after the index is loaded, so the 1 MiB limit below judges the opening alone.
        // The members store 4 and 8 bytes but claim INT32_MAX.
        g_largest = 0;
        ResourceFile f;
        EXPECT_FALSE(f.Open(name));
        EXPECT_LT(g_largest.load(), std::size_t(1) << 20) << "allocated for the claim, not for the data";
    }
}

} // namespace

}  // namespace kestrin
