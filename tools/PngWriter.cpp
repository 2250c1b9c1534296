/*
 * Turns a picture into PNG bytes held in memory. Encode repacks the 32-bit pixels into rows of the
 * chosen format, building a palette on the way if that format needs one, then hands row pointers
 * to RunLibpng. libpng calls back into WriteBytes for output and OnError for failures, and both
 * reach the same WriteState. The caller's vector is replaced only after libpng has finished, so a
 * failed call leaves it as it was.
 */
#include "tools/PngWriter.h"

#include <png.h>

#include <algorithm>
#include <map>

namespace {

// Lives on RunLibpng's stack and has to outlast the writer, since libpng keeps its address as both
// the I/O and the error pointer.
struct WriteState {
    std::vector<uint8_t>* out;
    std::string message;
};

void WriteBytes(png_structp png, png_bytep data, png_size_t length)
{
    auto* state = static_cast<WriteState*>(png_get_io_ptr(png));
    state->out->insert(state->out->end(), data, data + length);
}

// An empty function rather than null, because libpng may answer a null flush callback by flushing
// a FILE, and there is none here.
void FlushNothing(png_structp) {}

void OnError(png_structp png, png_const_charp message)
{
    // The text is copied before the jump, which abandons the stack frames that may hold it. libpng
    // doesn't allow an error handler to return, hence the jump.
    auto* state = static_cast<WriteState*>(png_get_error_ptr(png));
    state->message = message != nullptr ? message : "libpng error";
    png_longjmp(png, 1);
}

// Being empty, it keeps libpng from printing warnings to stderr.
void OnWarning(png_structp, png_const_charp) {}

uint8_t Channel(uint32_t argb, int shift) { return static_cast<uint8_t>(argb >> shift); }

// Kept apart so that nothing it reads changes between setjmp and longjmp.
bool RunLibpng(int width, int height, int bitDepth, int colourType, const std::vector<png_bytep>& rows,
               const std::vector<png_color>& palette, const std::vector<png_byte>& alphas,
               std::vector<uint8_t>& out, std::string& message)
{
    WriteState state{&out, {}};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
    png_infop info = writer != nullptr ? png_create_info_struct(writer) : nullptr;
    if (writer == nullptr || info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        message = "libpng could not start";
        return false;
    }
    // From here on a libpng error resumes at this test with a non-zero value, so the cleanup for
    // later failures sits here. Bytes already appended to out stay in it; Encode drops that
    // vector.
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        message = state.message;
        return false;
    }
    png_set_write_fn(writer, &state, WriteBytes, FlushNothing);
    png_set_compression_level(writer, 9);
    png_set_filter(writer, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), bitDepth, colourType,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (colourType == PNG_COLOR_TYPE_PALETTE) {
        png_set_PLTE(writer, info, palette.data(), static_cast<int>(palette.size()));
        // An empty list stands for a fully opaque palette, and then no tRNS chunk is written.
        if (!alphas.empty()) {
            png_set_tRNS(writer, info, alphas.data(), static_cast<int>(alphas.size()), nullptr);
        }
    }
    // libpng stores this pointer array instead of copying it, so the array and the pixel bytes
    // behind it must stay alive until png_write_png returns.
    png_set_rows(writer, info, const_cast<png_bytepp>(rows.data()));
    png_write_png(writer, info, PNG_TRANSFORM_IDENTITY, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

} // namespace

bool PngWriter::Encode(const PixelImage& image, Format format, std::vector<uint8_t>& png, std::string* error)
{
    const int width = image.Width();
    const int height = image.Height();
    if (width <= 0 || height <= 0) {
        if (error != nullptr) {
            *error = "empty picture";
        }
        return false;
    }

    int colourType = PNG_COLOR_TYPE_RGB;
    // Has to match the number of bytes the loop below writes per pixel, as it sizes the buffer and
    // places the row starts. Rgb16 keeps the RGB colour type and differs by bit depth.
    int bytesPerPixel = 3;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;
    std::vector<uint8_t> rows;
    switch (format) {
    case Format::Rgb: break;
    case Format::Rgba: colourType = PNG_COLOR_TYPE_RGB_ALPHA; bytesPerPixel = 4; break;
    case Format::Palette: colourType = PNG_COLOR_TYPE_PALETTE; bytesPerPixel = 1; break;
    case Format::Gray: colourType = PNG_COLOR_TYPE_GRAY; bytesPerPixel = 1; break;
    case Format::GrayAlpha: colourType = PNG_COLOR_TYPE_GRAY_ALPHA; bytesPerPixel = 2; break;
    case Format::Rgb16: bytesPerPixel = 6; break;
    }
    rows.resize(static_cast<std::size_t>(width) * height * bytesPerPixel);
    std::map<uint32_t, uint8_t> paletteIndex;
    bool anyTranslucent = false;
    uint8_t* row = rows.data();
    for (uint32_t argb : image.Pixels()) {
        switch (format) {
        case Format::Rgb:
            *row++ = Channel(argb, 16); *row++ = Channel(argb, 8); *row++ = Channel(argb, 0);
            break;
        case Format::Rgba:
            *row++ = Channel(argb, 16); *row++ = Channel(argb, 8); *row++ = Channel(argb, 0);
            *row++ = Channel(argb, 24);
            break;
        case Format::Gray:
            *row++ = Channel(argb, 8);
            break;
        case Format::GrayAlpha:
            *row++ = Channel(argb, 8); *row++ = Channel(argb, 24);
            break;
        case Format::Rgb16:
            // Big-endian samples; the low byte repeats the high one.
            for (int shift : {16, 8, 0}) {
                *row++ = Channel(argb, shift); *row++ = Channel(argb, shift);
            }
            break;
        case Format::Palette: {
            // Entries are numbered by first appearance and keyed by the whole ARGB value, so one
            // colour with two alphas takes two entries.
            auto found = paletteIndex.find(argb);
            if (found == paletteIndex.end()) {
                // The 257th distinct value fails here, since an index is one byte.
                if (paletteIndex.size() == 256) {
                    if (error != nullptr) {
                        *error = "more than 256 colours for a palette picture";
                    }
                    return false;
                }
                found = paletteIndex.emplace(argb, static_cast<uint8_t>(palette.size())).first;
                palette.push_back({Channel(argb, 16), Channel(argb, 8), Channel(argb, 0)});
                alphas.push_back(Channel(argb, 24));
                anyTranslucent = anyTranslucent || Channel(argb, 24) != 0xFF;
            }
            *row++ = found->second;
            break;
        }
        }
    }
    std::vector<png_bytep> rowPointers(height);
    for (int y = 0; y < height; ++y) {
        // Rows have no padding: with width 3 and 6 bytes a pixel, row 2 starts at byte 36.
        rowPointers[y] = rows.data() + static_cast<std::size_t>(y) * width * bytesPerPixel;
    }

    std::vector<uint8_t> out;
    std::string message;
    if (!RunLibpng(width, height, format == Format::Rgb16 ? 16 : 8, colourType, rowPointers, palette, anyTranslucent ? alphas : std::vector<png_byte>(),
                   out, message)) {
        if (error != nullptr) {
            *error = message;
        }
        return false;
    }
    png.swap(out);
    return true;
}
