/*
 * Test doubles for the window and the overlay canvas: a present becomes a tightly packed copy of
 * the frame with a count and an optional log entry, and drawn text becomes one marked pixel and an
 * optional record of the string.
 */
#include "kestrin/view/tests/FakeView.h"

namespace kestrin {

void FakeWindow::ShowFrame(const uint32_t* pixels, int w, int h, int pitch)
{
    frame.resize(static_cast<std::size_t>(w) * h);
    // The pitch counts pixels, not bytes; dropping the padding lets At index by width alone.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            frame[static_cast<std::size_t>(y) * w + x] = pixels[static_cast<std::size_t>(y) * pitch + x];
    width = w;
    height = h;
    ++frames;
    if (log_)
        log_->push_back("present");
}

void FakeCanvas::TextOut(int x, int y, std::string_view text)
{
    if (texts_)
        texts_->emplace_back(text);
    if (x >= 0 && x < width_ && y >= 0)
        pixels_[static_cast<std::size_t>(y) * pitch_ + x] = colour_;
}

std::function<std::unique_ptr<OverlayCanvas>(uint32_t*, int32_t, int32_t, int32_t)>
FakeCanvas::Factory(std::vector<std::string>* texts)
{
    return [texts](uint32_t* px, int32_t w, int32_t, int32_t pitch) {
        return std::make_unique<FakeCanvas>(px, w, pitch, texts);
    };
}

}  // namespace kestrin
