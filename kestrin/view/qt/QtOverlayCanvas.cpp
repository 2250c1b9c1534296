#include "QtOverlayCanvas.h"

#include "QtText.h"

#include <QFontMetrics>

namespace {
// Pure black is the overlay key: take the nearest colour that is not.
QColor Visible(QColor c)
{
    return c.rgb() == QColor(Qt::black).rgb() ? QColor(0, 0, 1) : c;
}
} // namespace

QtOverlayCanvas::QtOverlayCanvas(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
    : image_(reinterpret_cast<uchar*>(pixels), width, height, pitch * 4, QImage::Format_RGB32),
      painter_(&image_),
      text_(Visible(Qt::black)),
      background_(Qt::white)
{
    painter_.setFont(DefaultFont());
}

QtOverlayCanvas::~QtOverlayCanvas()
{
    painter_.end();
}

QFont QtOverlayCanvas::DefaultFont()
{
    QFont font(QStringLiteral("WenQuanYi Micro Hei"));
    font.setPixelSize(12);
    return font;
}

void QtOverlayCanvas::SetFont(const QFont& font)
{
    painter_.setFont(font);
}

void QtOverlayCanvas::SetTextColor(uint8_t red, uint8_t green, uint8_t blue)
{
    text_ = Visible(QColor(red, green, blue));
}

void QtOverlayCanvas::TextOut(int x, int y, std::string_view gbkText)
{
    const QString text = QtText::FromGbk(gbkText);
    const QFontMetrics metrics(painter_.font());
    // (x, y) is the top left of the text cell, as on the original surfaces.
    if (!transparent_)
        painter_.fillRect(QRect(x, y, metrics.horizontalAdvance(text), metrics.height()), background_);
    painter_.setPen(text_);
    painter_.drawText(QPoint(x, y + metrics.ascent()), text);
}

DDrawScreen::CanvasFactory QtOverlayCanvas::Factory()
{
    return [](uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) -> std::unique_ptr<OverlayCanvas> {
        return std::make_unique<QtOverlayCanvas>(pixels, width, height, pitch);
    };
}
