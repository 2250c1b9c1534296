// A packed member's code stream decoded into a buffer of the length its
// index entry claims (the first two bytes here).
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "kestrin/view/LzwDecoder.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int32_t unpacked = in.Take<uint16_t>();
    const std::string codes = in.Rest();
    std::unique_ptr<uint8_t[]> out(new uint8_t[unpacked > 0 ? unpacked : 1]);
    std::unique_ptr<uint8_t[]> stored(new uint8_t[codes.size() ? codes.size() : 1]);
    std::memcpy(stored.get(), codes.data(), codes.size());
    int32_t written = -1;
    // The process's decoder, as the reader uses it: tables carried from one member to the next.
    GetLzwDecoder().Decode(stored.get(), static_cast<int32_t>(codes.size()), out.get(), unpacked, &written);
    FuzzCheck(written >= 0 && written <= unpacked, "decoded bytes fit the buffer");
    return 0;
}
