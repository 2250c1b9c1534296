#pragma once
// The game view in the top left corner of the main window: starts the
// screen, loads the boot splash and the asset tables, and turns window
// points into picture points for the scene or the fight view. The picture
// itself comes from the frame driver.
#include "kestrin/view/qt/FrameWidget.h"

#include <QPoint>

#include <functional>
#include <string>

namespace kestrin {

class GameConnection;

class GameWnd : public FrameWidget {
public:
    explicit GameWnd(QWidget* parent = nullptr);
    ~GameWnd() override;

    // Creates the screen of the engine state; false when it could not start.
    bool OnCreate();
    void LoadBootSplash();
    // The scene's shared pictures, the ground objects, the fight view and
    // the magic table; the fighters stand for session's objects.
    void LoadHeavyAssets(GameConnection* session);
    // A window point as a point of the 384x320 picture.
    static QPoint ViewPoint(int x, int y);

    // Prints a line in the main window's output.
    std::function<void(const std::string& gbk)> printLine;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    static void RouteKey(QKeyEvent* event, bool down);
};

// Prints and draws a frame at once, so a loading step shows before the next.
void PrintAndRender(GameWnd& view, const std::string& gbk);

}  // namespace kestrin
