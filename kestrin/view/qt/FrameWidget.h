#pragma once
#include "kestrin/view/ViewWindow.h"

#include <QImage>
#include <QWidget>
#include <functional>

namespace kestrin {

// Where the composed frames reach the screen: shows the latest one 1:1.
class FrameWidget : public QWidget, public ViewWindow {
public:
    explicit FrameWidget(QWidget* parent = nullptr);

    int DisplayDepth() const override;
    void ShowFrame(const uint32_t* pixels, int width, int height, int pitch) override;
    void EndProgram(const std::string& gbkMessage, int exitCode) override;

    const QImage& LastFrame() const { return frame_; }
    // Shows a start-up failure; a plain Qt message box when not set.
    std::function<void(const std::string& gbkMessage)> showMessage;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage frame_;
};

}  // namespace kestrin
