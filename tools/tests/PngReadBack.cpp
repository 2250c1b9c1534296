/*
 * Decodes a PNG from memory with libpng for the tests. Decode checks the signature, lets libpng
 * pull its data through ReadBytes, and copies 8-bit colour pixels into ARGB words. Any libpng
 * error goes through Fail, which jumps back into Decode, where the structures are freed and an
 * empty result is returned.
 */
#include "tools/tests/PngReadBack.h"

#include <png.h>

#include <cstring>

namespace {

struct Source {
    const std::vector<uint8_t>* bytes;
    std::size_t at;
};

void ReadBytes(png_structp png, png_bytep out, png_size_t length)
{
    auto* source = static_cast<Source*>(png_get_io_ptr(png));
    // The check comes before the copy, and png_error does not return, so a truncated file never
    // reads past the vector.
    if (source->at + length > source->bytes->size()) {
        png_error(png, "short read");
    }
    std::memcpy(out, source->bytes->data() + source->at, length);
    source->at += length;
}

void Quiet(png_structp, png_const_charp) {}

// libpng requires an error handler that does not return; this jump ends at the setjmp in Decode.
void Fail(png_structp png, png_const_charp) { png_longjmp(png, 1); }

} // namespace

PngReadBack PngReadBack::Decode(const std::vector<uint8_t>& png)
{
    PngReadBack result;
    if (png.size() < 8 || png_sig_cmp(png.data(), 0, 8) != 0) {
        return result;
    }
    Source source{&png, 0};
    png_structp reader = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Fail, Quiet);
    png_infop info = reader != nullptr ? png_create_info_struct(reader) : nullptr;
    if (info == nullptr) {
        png_destroy_read_struct(&reader, nullptr, nullptr);
        return result;
    }
    // Must be set before the first read that can fail. After a jump a fresh result is returned, so
    // no half-filled one gets out.
    if (setjmp(png_jmpbuf(reader))) {
        png_destroy_read_struct(&reader, &info, nullptr);
        return PngReadBack{};
    }
    png_set_read_fn(reader, &source, ReadBytes);
    png_read_png(reader, info, PNG_TRANSFORM_EXPAND, nullptr);
    result.width = static_cast<int>(png_get_image_width(reader, info));
    result.height = static_cast<int>(png_get_image_height(reader, info));
    result.colourType = png_get_color_type(reader, info);
    result.bitDepth = png_get_bit_depth(reader, info);
    png_bytepp rows = png_get_rows(reader, info);
    // Other kinds, such as grey or 16-bit, still count as decoded but leave the pixel list empty.
    if (result.bitDepth == 8 && (result.colourType == PNG_COLOR_TYPE_RGB || result.colourType == PNG_COLOR_TYPE_RGB_ALPHA)) {
        const bool alpha = result.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
        for (int y = 0; y < result.height; ++y) {
            const png_bytep row = rows[y];
            for (int x = 0; x < result.width; ++x) {
                const png_bytep p = row + x * (alpha ? 4 : 3);
                const uint32_t a = alpha ? p[3] : 0xFFu;
                // Bytes 0A 14 1E without alpha become 0xFF0A141E.
                result.argb.push_back(a << 24 | static_cast<uint32_t>(p[0]) << 16 |
                                      static_cast<uint32_t>(p[1]) << 8 | p[2]);
            }
        }
    }
    result.ok = true;
    // The rows belong to the info structure, so this has to wait until the pixels are copied.
    png_destroy_read_struct(&reader, &info, nullptr);
    return result;
}
