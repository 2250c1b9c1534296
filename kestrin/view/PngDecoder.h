#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct png_struct_def;

namespace kestrin {

// Decodes a PNG that comes through ResourceFile into 0xAARRGGBB pixels: RGB gets
// alpha 0xFF, palette pictures are expanded, 16-bit channels reduced to 8 bits;
// grey pictures are refused.
bool DecodePng(const char* path, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

// libpng's read function over the ResourceFile given as its I/O pointer.
void pngReaderCallback(png_struct_def* png, unsigned char* bytes, std::size_t length);

}  // namespace kestrin
