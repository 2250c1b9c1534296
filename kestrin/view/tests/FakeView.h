#pragma once
#include "kestrin/view/NullCanvas.h"
#include "kestrin/view/ViewWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kestrin {

// Shared log of what the screen and the scene did, in order.
using EventLog = std::vector<std::string>;

class FakeWindow : public ViewWindow {
public:
    explicit FakeWindow(EventLog* log = nullptr, int depth = 32) : log_(log), depth_(depth) {}
    int DisplayDepth() const override { return depth_; }
    void ShowFrame(const uint32_t* pixels, int width, int height, int pitch) override;
    void EndProgram(const std::string& gbkMessage, int exitCode) override
    {
        endMessage = gbkMessage;
        endCode = exitCode;
    }
    uint32_t At(int x, int y) const { return frame[static_cast<std::size_t>(y) * width + x]; }

    std::vector<uint32_t> frame;
    int width = 0, height = 0, frames = 0;
    std::string endMessage;
    int endCode = 0;

private:
    EventLog* log_;
    int depth_;
};

// Writes one pixel of the text colour at each TextOut position.
class FakeCanvas : public NullCanvas {
public:
    FakeCanvas(uint32_t* pixels, int width, int pitch, std::vector<std::string>* texts)
        : pixels_(pixels), width_(width), pitch_(pitch), texts_(texts) {}
    void TextOut(int x, int y, std::string_view text) override;
    void SetTextColor(uint8_t r, uint8_t g, uint8_t b) override { colour_ = 0xFF000000u | r << 16 | g << 8 | b; }

    // A factory for DDrawScreen that records every text drawn.
    static std::function<std::unique_ptr<OverlayCanvas>(uint32_t*, int32_t, int32_t, int32_t)>
    Factory(std::vector<std::string>* texts);

private:
    uint32_t* pixels_;
    int width_, pitch_;
    std::vector<std::string>* texts_;
    uint32_t colour_ = 0xFF000001;
};

}  // namespace kestrin
