/*
 * Turns a PNG into packed pixels through libpng, with ResourceFile as the byte source. DecodePng
 * checks the signature, sets the recovery point and lets libpng pull the file through
 * pngReaderCallback; ConvertRows then packs the decoded rows. An error inside libpng jumps back to
 * the recovery point, and both outcomes meet where libpng's structures are freed.
 */
#include "kestrin/view/PngDecoder.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/ResourceFile.h"

#include <csetjmp>
#include <new>
#include <png.h>

namespace kestrin {

void pngReaderCallback(png_structp png, png_bytep bytes, png_size_t length)
{
    auto* file = static_cast<ResourceFile*>(png_get_io_ptr(png));
    // A short read must not simply return, as libpng would take the buffer as filled; png_error
    // jumps to the setjmp in DecodePng.
    if (length > 0x7FFFFFFF || file->Read(bytes, static_cast<int32_t>(length)) != static_cast<int32_t>(length))
        png_error(png, "pngReaderCallback failed");
}

namespace {

// Everything after the recovery point lives here, so that a longjmp out of libpng
// leaves no C++ object half-built on the way.
bool ConvertRows(png_structp png, png_infop info, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    int colorType = png_get_color_type(png, info);
    // Relies on the transforms given to png_read_png, which leave one byte per channel and no
    // palette. Grey stays grey and gets 0.
    int bytesPerPixel = colorType == PNG_COLOR_TYPE_RGB ? 3 : colorType == PNG_COLOR_TYPE_RGB_ALPHA ? 4 : 0;
    if (!bytesPerPixel)
        return false;
    png_uint_32 w = png_get_image_width(png, info);
    png_uint_32 h = png_get_image_height(png, info);
    png_bytepp rows = png_get_rows(png, info);
    if (!rows || w == 0 || h == 0 || static_cast<uint64_t>(w) * h > 0x7FFFFFFF)
        return false;
    std::vector<uint32_t> out;
    try {
        out.resize(static_cast<std::size_t>(w) * h);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t* dst = out.data();
    for (png_uint_32 y = 0; y < h; ++y) {
        const png_byte* p = rows[y];
        for (png_uint_32 x = 0; x < w; ++x, p += bytesPerPixel) {
            // An RGB pixel 11 22 33 in hex becomes 0xFF112233.
            uint32_t a = bytesPerPixel == 4 ? p[3] : 0xFF;
            *dst++ = (a << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }
    // Swapped in last, so a refused picture leaves the caller's values as they were.
    pixels.swap(out);
    width = static_cast<int32_t>(w);
    height = static_cast<int32_t>(h);
    return true;
}

} // namespace

bool DecodePng(const char* path, std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    DebugTrace("png open %s", path ? path : "");
    ResourceFile file;
    if (!file.Open(path))
        return false;
    png_byte signature[4];
    if (file.Read(signature, 4) != 4 || png_sig_cmp(signature, 0, 4) != 0)
        return false;
    // libpng reads the signature itself, so it has to start at byte 0.
    file.Seek(0, 0);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        return false;
    }
    // Volatile, since a plain local changed after setjmp has no defined value after a longjmp.
    volatile bool ok = false;
    if (setjmp(png_jmpbuf(png)) == 0) {
        png_set_read_fn(png, &file, pngReaderCallback);
        png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_STRIP_16, nullptr);
        ok = ConvertRows(png, info, pixels, width, height);
    }
    png_destroy_read_struct(&png, &info, nullptr);
    DebugTrace("png %s %s", path, ok ? "loaded" : "failed");
    return ok;
}

}  // namespace kestrin
