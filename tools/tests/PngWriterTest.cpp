/*
 * Tests the PNG writer by encoding small pictures and decoding them again through libpng. Colour
 * formats are compared pixel by pixel, while grey and 16-bit formats are checked only for colour
 * type and depth. Further tests cover pictures that must be refused and the repeatability of the
 * output.
 */
#include "tools/tests/PngReadBack.h"
#include "tools/PngWriter.h"

#include <png.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds three columns by two rows: a, b, a above a, a, white. The layout is lopsided on purpose
// of the comparison, since swapped rows or columns would change the pixel order.
PixelImage Sample(uint32_t a, uint32_t b)
{
    PixelImage image(3, 2, a);
    image.Set(1, 0, b);
    image.Set(2, 1, 0xFFFFFFFFu);
    return image;
}

// Forces alpha to 255, so 0x800A141E becomes 0xFF0A141E, which is what an RGB file without alpha
// reads back as.
uint32_t Opaque(uint32_t argb) { return argb | 0xFF000000u; }

} // namespace

TEST(PngWriter, RoundTripsThroughLibpngWithTheExpansionTransform)
{
    struct Case {
        const char* what;
        PngWriter::Format format;
        PixelImage image;
        // The type after expansion, which is why the palette cases expect RGB or RGBA. One entry
        // that is not opaque is enough to turn the whole picture into RGBA.
        int colourType;
        bool alphaKept;
    };
    const Case cases[] = {
        {"rgb drops alpha", PngWriter::Format::Rgb, Sample(0x800A141Eu, 0xFFFF00FFu), PNG_COLOR_TYPE_RGB, false},
        {"rgba keeps alpha 0", PngWriter::Format::Rgba, Sample(0x000A141Eu, 0x7F102030u), PNG_COLOR_TYPE_RGB_ALPHA,
         true},
        {"palette with a transparent entry reads as rgba", PngWriter::Format::Palette,
         Sample(0xFF0A141Eu, 0x00FF00FFu), PNG_COLOR_TYPE_RGB_ALPHA, true},
        {"opaque palette reads as rgb", PngWriter::Format::Palette, Sample(0xFF0A141Eu, 0xFF00FF00u),
         PNG_COLOR_TYPE_RGB, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> png;
        std::string error;
        ASSERT_TRUE(PngWriter::Encode(c.image, c.format, png, &error)) << error;
        const PngReadBack back = PngReadBack::Decode(png);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.width, c.image.Width());
        EXPECT_EQ(back.height, c.image.Height());
        EXPECT_EQ(back.colourType, c.colourType);
        EXPECT_EQ(back.bitDepth, 8);
        // Works on a copy of the source pixels, so that alpha can be forced for the RGB case
        // alone.
        std::vector<uint32_t> expected = c.image.Pixels();
        if (!c.alphaKept) {
            for (uint32_t& p : expected) {
                p = Opaque(p);
            }
        }
        EXPECT_EQ(back.argb, expected);
    }
}

TEST(PngWriter, GreyAndDeepPicturesKeepTheirKind)
{
    struct Case {
        PngWriter::Format format;
        int colourType;
        int bitDepth;
    };
    const Case cases[] = {
        {PngWriter::Format::Gray, PNG_COLOR_TYPE_GRAY, 8},
        {PngWriter::Format::GrayAlpha, PNG_COLOR_TYPE_GRAY_ALPHA, 8},
        {PngWriter::Format::Rgb16, PNG_COLOR_TYPE_RGB, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "colour type " << c.colourType << ", " << c.bitDepth << " bits");
        std::vector<uint8_t> png;
        // The same opaque blue-grey picture goes into every format, so the requested format alone
        // decides the type; alpha is kept in the grey-alpha case although no pixel needs it.
        ASSERT_TRUE(PngWriter::Encode(PixelImage(4, 4, 0xFF336699u), c.format, png));
        const PngReadBack back = PngReadBack::Decode(png);
        ASSERT_TRUE(back.ok);
        EXPECT_EQ(back.colourType, c.colourType);
        EXPECT_EQ(back.bitDepth, c.bitDepth);
    }
}

TEST(PngWriter, RefusesWhatItCannotWrite)
{
    PixelImage many(300, 1);
    for (int x = 0; x < 300; ++x) {
        // Gives 300 different colours, from 0xFF000000 to 0xFF00012B, while a PNG palette holds at
        // most 256.
        many.Set(x, 0, 0xFF000000u | static_cast<uint32_t>(x));
    }
    std::vector<uint8_t> png;
    std::string error;
    EXPECT_FALSE(PngWriter::Encode(many, PngWriter::Format::Palette, png, &error));
    EXPECT_FALSE(error.empty());
    // A width of zero is refused too, as PNG does not allow empty pictures.
    EXPECT_FALSE(PngWriter::Encode(PixelImage(0, 5), PngWriter::Format::Rgb, png, &error));
}

TEST(PngWriter, SamePictureGivesSameBytes)
{
    std::vector<uint8_t> first;
    std::vector<uint8_t> second;
    // Two separate encodes must agree byte for byte, so nothing that changes between runs, such as
    // a time stamp, may enter the file.
    ASSERT_TRUE(PngWriter::Encode(Sample(0xFF010203u, 0xFF040506u), PngWriter::Format::Rgb, first));
    ASSERT_TRUE(PngWriter::Encode(Sample(0xFF010203u, 0xFF040506u), PngWriter::Format::Rgb, second));
    EXPECT_EQ(first, second);
}
