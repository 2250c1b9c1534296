#pragma once
#include <cstdint>

namespace kestrin {

// One 1040-byte record of the data.pk index, kept exactly as read.
struct PackEntry {
    char name[1024];
    uint32_t compressed;
    int32_t offset;
    int32_t unpackedLength;
    int32_t storedLength;
};
static_assert(sizeof(PackEntry) == 1040);

}  // namespace kestrin
