#pragma once
#include <cstdint>
#include <string>

namespace kestrin {

// The game view window as the screen sees it.
class ViewWindow {
public:
    virtual ~ViewWindow() = default;
    // Bits per pixel of the desktop, 32 for true colour.
    virtual int DisplayDepth() const = 0;
    // Takes a composed frame of the view's size.
    virtual void ShowFrame(const uint32_t* pixels, int width, int height, int pitch) = 0;
    // Shows the message box (GBK text, OK only) and ends the program with exitCode.
    virtual void EndProgram(const std::string& gbkMessage, int exitCode) = 0;
};

}  // namespace kestrin
