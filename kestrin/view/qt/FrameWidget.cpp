#include "kestrin/view/qt/FrameWidget.h"

#include "platform/text/qt/QtText.h"

#include <QMessageBox>
#include <QPainter>
#include <QRegion>
#include <QScreen>
#include <cstdlib>
#include <cstring>

namespace kestrin {
using namespace ::platform;

FrameWidget::FrameWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

int FrameWidget::DisplayDepth() const
{
    // A 24-bit X visual is true colour with 8 bits of padding, as 32-bit colour is on Windows.
    const QScreen* s = screen();
    int depth = s ? s->depth() : 32;
    return depth >= 24 ? 32 : depth;
}

void FrameWidget::ShowFrame(const uint32_t* pixels, int width, int height, int pitch)
{
    if (frame_.width() != width || frame_.height() != height)
        frame_ = QImage(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        std::memcpy(frame_.scanLine(y), pixels + static_cast<std::size_t>(y) * pitch,
                    static_cast<std::size_t>(width) * 4);
    update();
}

void FrameWidget::EndProgram(const std::string& gbkMessage, int exitCode)
{
    if (showMessage)
        showMessage(gbkMessage);
    else {
        QMessageBox box(QMessageBox::Warning, QString(), QtText::FromGbk(gbkMessage), QMessageBox::Ok);
        box.setTextFormat(Qt::PlainText);  // the message may name a file
        box.exec();
    }
    std::exit(exitCode);
}

void FrameWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // The widget paints all of itself: what the frame does not cover stays black.
    const QRect covered = frame_.isNull() ? QRect() : QRect(QPoint(0, 0), frame_.size());
    for (const QRect& r : QRegion(rect()).subtracted(covered))
        painter.fillRect(r, Qt::black);
    if (!frame_.isNull())
        painter.drawImage(0, 0, frame_);
}

}  // namespace kestrin
