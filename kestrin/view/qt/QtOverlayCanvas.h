#pragma once
#include "DDrawScreen.h"
#include "OverlayCanvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>

// Text on the overlay through QPainter with a CJK font. Drawn pixels never equal the
// overlay key, so black text still shows; untouched pixels let the picture through.
class QtOverlayCanvas : public OverlayCanvas {
public:
    QtOverlayCanvas(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch);
    ~QtOverlayCanvas() override;

    void TextOut(int x, int y, std::string_view gbkText) override;
    void SetTextColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetTransparentBackground(bool transparent) override { transparent_ = transparent; }
    void SetFont(const QFont& font);
    QPainter& Painter() { return painter_; }

    // The font a fresh canvas draws with.
    static QFont DefaultFont();
    static DDrawScreen::CanvasFactory Factory();

private:
    QImage image_;
    QPainter painter_;
    QColor text_;
    QColor background_;
    bool transparent_ = false;
};
