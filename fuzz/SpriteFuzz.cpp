// A sprite: its header file (the first 40 bytes) and its frame sheet (the
// rest, a PNG), loaded as a character's frames and as a magic effect's, and
// every frame drawn where the header's last bytes place it.
#include "fuzz/FuzzInput.h"
#include "fuzz/ViewFolder.h"
#include "kestrin/view/AnimateSprite.h"
#include "kestrin/view/SpriteImage.h"
#include "kestrin/view/ViewClip.h"

#include <cstdint>
#include <string>
#include <vector>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string header = in.TakeBytes(40);
    FuzzInput place(reinterpret_cast<const uint8_t*>(header.data()) + 8, header.size() > 8 ? 8 : 0);
    const int32_t x = place.Take<int16_t>(), y = place.Take<int16_t>();
    const ScratchFolder& folder = FreshViewFolder();
    folder.Write("s.ini", header);
    folder.Write("s.png", in.Rest());

    std::vector<uint32_t> view(static_cast<std::size_t>(kViewWidth) * kViewHeight);
    AnimateSprite figure;
    if (figure.Load("s.ini")) {
        for (int32_t frame = -1; frame < 8; ++frame) {
            figure.DrawFrame(frame, x, y, view.data(), kViewWidth);
            figure.DrawFrameBehind(frame, x, y, view.data(), kViewWidth);
        }
    }
    SpriteImage effect;
    if (effect.Load("s.ini"))
        for (int32_t frame = -1; frame < 8; ++frame)
            effect.DrawFrame(frame, y, x, view.data(), kViewWidth);
    return 0;
}
