#pragma once
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/OverlayCanvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <vector>

namespace kestrin {

// The overlay canvas over QPainter with a CJK font. Drawn pixels never equal the
// overlay key, so black still shows; untouched pixels let the picture through.
class QtOverlayCanvas : public OverlayCanvas {
public:
    QtOverlayCanvas(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    ~QtOverlayCanvas() override;

    void TextOut(int x, int y, std::string_view gbkText) override;
    void SetTextColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetTransparentBackground(bool transparent) override { state_.transparent = transparent; }
    void SelectFont(const CanvasFont* font) override;
    CanvasSize TextExtent(std::string_view gbkText) override;
    void DrawTextCentred(const CanvasRect& rect, std::string_view gbkText) override;
    void FillRect(const CanvasRect& rect, CanvasColor colour) override;
    void FrameRect(const CanvasRect& rect, CanvasColor colour) override;
    void Line(int x0, int y0, int x1, int y1, CanvasColor colour, int width) override;
    void Ellipse(const CanvasRect& rect, CanvasColor colour, int width) override;
    void Save() override;
    void Restore() override;

    QPainter& Painter() { return painter_; }
    // The font a fresh canvas draws with, and the one a CanvasFont stands for.
    static QFont DefaultFont();
    static QFont FontFor(const CanvasFont& font);
    static DDrawScreen::CanvasFactory Factory();

private:
    struct State {
        QColor text;
        QColor background;
        bool transparent = false;
        QFont font;
    };
    void TextAt(const QRect& cell, const QString& text, int ascent);

    QImage image_;
    QPainter painter_;
    State state_;
    std::vector<State> saved_;
};

}  // namespace kestrin
