#pragma once
#include <cstddef>
#include <cstdint>

#include "kestrin/view/ViewClip.h"

namespace kestrin {

// The per-pixel loops shared by every picture class, over an already clipped rectangle.
struct PixelOps {
    static void Copy(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch);
    static void CopyKeyed(const ClipRect& r, const uint32_t* src, int32_t srcPitch, uint32_t* dst, int32_t dstPitch,
                          uint32_t key);
    // out[i] = over[i] unless that is the key, else under[i]; under may be out but
    // over must not overlap either. True when any over[i] was not the key.
    // count copies of value from out on, eight at a time.
    static void Fill(uint32_t* out, std::size_t count, uint32_t value);
    static bool KeyedSelect(const uint32_t* over, const uint32_t* under, uint32_t* out, int32_t count, uint32_t key);
};

}  // namespace kestrin
