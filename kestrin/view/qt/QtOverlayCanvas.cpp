/*
 * Draws overlay text and shapes with QPainter straight into the caller's pixel buffer, and keeps
 * the chosen colours off the overlay key. Text goes through Measure, which decodes the GBK bytes
 * and caches the size, and then through TextAt, which paints the cell and the glyphs. The selected
 * font lives both in state_, used for measuring, and in the painter, used for drawing, so the two
 * are set together. The measuring and font tables are static and shared by all canvases.
 */
#include "kestrin/view/qt/QtOverlayCanvas.h"

#include "kestrin/view/CanvasFont.h"
#include "platform/text/qt/QtText.h"

#include <QFontMetrics>
#include <QHash>

namespace kestrin {
using namespace ::platform;

namespace {
// Pure black is the overlay key: take the nearest colour that is not.
QColor Visible(int r, int g, int b)
{
    return (r | g | b) == 0 ? QColor(0, 0, 1) : QColor(r, g, b);
}
QColor Visible(CanvasColor c)
{
    return Visible(c.red, c.green, c.blue);
}
QRect ToQRect(const CanvasRect& r)
{
    // The right and bottom edges are exclusive here but inclusive in a QRect made of two corners:
    // 10 to 20 covers columns 10 to 19.
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// The same few labels are measured every frame; laying a text out is most of
// what measuring costs, so each font and text is measured once (the table is
// emptied when it grows large, as after many rooms).
struct Measured {
    QString text;
    int width = 0;
    int height = 0;
    int ascent = 0;
};
// The result refers into the table and holds only until the next call, which may empty or regrow
// it, so callers use it at once.
const Measured& Measure(const QFont& font, std::string_view gbkText)
{
    static QHash<QString, Measured> table;
    // Latin-1 maps each byte to one character, so the GBK bytes serve as a key without being
    // decoded; the zero character parts font from text.
    const QString key = font.key() + QChar(0) + QString::fromLatin1(gbkText.data(), static_cast<qsizetype>(gbkText.size()));
    auto it = table.constFind(key);
    if (it != table.constEnd())
        return *it;
    if (table.size() >= 1024)
        table.clear();
    Measured m;
    m.text = QtText::FromGbk(gbkText);
    const QFontMetrics metrics(font);
    m.width = metrics.horizontalAdvance(m.text);
    m.height = metrics.height();
    m.ascent = metrics.ascent();
    return *table.insert(key, m);
}
} // namespace

// The image wraps the caller's memory without copying, so the buffer must outlive the canvas.
// pitch counts pixels, while QImage wants bytes.
QtOverlayCanvas::QtOverlayCanvas(uint32_t* pixels, int32_t width, int32_t height, int32_t pitch)
    : image_(reinterpret_cast<uchar*>(pixels), width, height, pitch * 4, QImage::Format_RGB32), painter_(&image_)
{
    state_.text = Visible(0, 0, 0);
    state_.background = Qt::white;
    state_.font = DefaultFont();
    painter_.setFont(state_.font);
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

QFont QtOverlayCanvas::FontFor(const CanvasFont& font)
{
    // Labels select their font every frame: each face, size and weight is made once.
    static QHash<QByteArray, QFont> made;
    const int size = font.pixelHeight > 0 ? font.pixelHeight : 12;
    const QByteArray key = QByteArray(font.face.data(), static_cast<qsizetype>(font.face.size())) + '\0' +
                           QByteArray::number(size) + (font.bold ? "b" : "");
    auto it = made.constFind(key);
    if (it != made.constEnd())
        return *it;
    if (made.size() >= 64)
        made.clear();
    QFont f;
    // The second family supplies glyphs when the asked face is not installed or lacks them.
    f.setFamilies({QtText::FromGbk(font.face), QStringLiteral("WenQuanYi Micro Hei")});
    f.setPixelSize(size);
    f.setBold(font.bold);
    return *made.insert(key, f);
}

void QtOverlayCanvas::SelectFont(const CanvasFont* font)
{
    state_.font = font ? FontFor(*font) : DefaultFont();
    painter_.setFont(state_.font);
}

void QtOverlayCanvas::SetTextColor(uint8_t red, uint8_t green, uint8_t blue)
{
    state_.text = Visible(red, green, blue);
}

CanvasSize QtOverlayCanvas::TextExtent(std::string_view gbkText)
{
    const Measured& m = Measure(state_.font, gbkText);
    return CanvasSize{m.width, m.height};
}

// Fills the cell unless the background is transparent; drawText takes the baseline, so the ascent
// is added to the cell's top.
void QtOverlayCanvas::TextAt(const QRect& cell, const QString& text, int ascent)
{
    if (!state_.transparent)
        painter_.fillRect(cell, state_.background);
    painter_.setPen(state_.text);
    painter_.drawText(QPoint(cell.left(), cell.top() + ascent), text);
}

void QtOverlayCanvas::TextOut(int x, int y, std::string_view gbkText)
{
    const Measured& m = Measure(state_.font, gbkText);
    TextAt(QRect(x, y, m.width, m.height), m.text, m.ascent);
}

void QtOverlayCanvas::DrawTextCentred(const CanvasRect& rect, std::string_view gbkText)
{
    const Measured& m = Measure(state_.font, gbkText);
    const int x = rect.left + (rect.right - rect.left - m.width) / 2;
    const int y = rect.top + (rect.bottom - rect.top - m.height) / 2;
    // Text wider than rect gets a start left of it, and the clip cuts off both sides. The
    // painter's own save is apart from saved_.
    painter_.save();
    painter_.setClipRect(ToQRect(rect));
    TextAt(QRect(x, y, m.width, m.height), m.text, m.ascent);
    painter_.restore();
}

void QtOverlayCanvas::FillRect(const CanvasRect& rect, CanvasColor colour)
{
    if (rect.right > rect.left && rect.bottom > rect.top)
        painter_.fillRect(ToQRect(rect), Visible(colour));
}

void QtOverlayCanvas::FrameRect(const CanvasRect& rect, CanvasColor colour)
{
    if (rect.right <= rect.left || rect.bottom <= rect.top)
        return;
    const QColor c = Visible(colour);
    const QRect r = ToQRect(rect);
    painter_.fillRect(QRect(r.left(), r.top(), r.width(), 1), c);
    painter_.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c);
    painter_.fillRect(QRect(r.left(), r.top(), 1, r.height()), c);
    painter_.fillRect(QRect(r.right(), r.top(), 1, r.height()), c);
}

void QtOverlayCanvas::Line(int x0, int y0, int x1, int y1, CanvasColor colour, int width)
{
    painter_.setPen(QPen(Visible(colour), width < 1 ? 1 : width));
    painter_.drawLine(x0, y0, x1, y1);
}

void QtOverlayCanvas::Ellipse(const CanvasRect& rect, CanvasColor colour, int width)
{
    painter_.setPen(QPen(Visible(colour), width < 1 ? 1 : width));
    // Without a brush the inside stays untouched, so the picture shows through.
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(ToQRect(rect));
}

void QtOverlayCanvas::Save()
{
    saved_.push_back(state_);
}

void QtOverlayCanvas::Restore()
{
    // A Restore without a Save changes nothing.
    if (saved_.empty())
        return;
    state_ = saved_.back();
    saved_.pop_back();
    // Colours are read from state_ at each draw; only the font has to be handed back to the
    // painter.
    painter_.setFont(state_.font);
}

DDrawScreen::CanvasFactory QtOverlayCanvas::Factory()
{
    return [](uint32_t* pixels, int32_t width, int32_t height, int32_t pitch) -> std::unique_ptr<OverlayCanvas> {
        return std::make_unique<QtOverlayCanvas>(pixels, width, height, pitch);
    };
}

}  // namespace kestrin
