// A PNG picture from game data: decoded, loaded as a picture and drawn into
// the view where the first four bytes place it.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ViewFolder.h"
#include "kestrin/view/PngDecoder.h"
#include "kestrin/view/ViewClip.h"
#include "kestrin/view/XBitmap.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace kestrin;

// The input's front gives a signed position and the rest is written out as a picture file, which
// is then read twice: by the decoder directly and by the bitmap loader. Only a picture that loads
// goes on to be drawn, first into a view-sized buffer and then onto a small canvas.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const int32_t x = in.Take<int16_t>();
    const int32_t y = in.Take<int16_t>();
    const ScratchFolder& folder = FreshViewFolder();
    folder.Write("pic.png", in.Rest());

    std::vector<uint32_t> pixels;
    int32_t width = 0, height = 0;
    if (DecodePng("pic.png", pixels, width, height))
        FuzzCheck(width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * height,
                  "a decoded picture has its pixels");

    XBitmap picture;
    if (!picture.LoadPng("pic.png"))
        return 0;
    std::vector<uint32_t> view(static_cast<std::size_t>(kViewWidth) * kViewHeight);
    picture.BlitToView(x, y, view.data(), kViewWidth);
    XBitmap canvas;
    if (canvas.Create(64, 48)) {
        // The remainder keeps the sign, so positions run from -127 to 127 (-200 becomes -72) and
        // can fall outside the 64 x 48 canvas on either side.
        canvas.DrawKeyed(picture, x % 128, y % 128);
        canvas.CopyRect(picture, x % 128, y % 128, 0, 0, picture.Width(), picture.Height());
    }
    return 0;
}
