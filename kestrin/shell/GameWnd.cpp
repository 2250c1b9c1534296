#include "kestrin/shell/GameWnd.h"

#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/view/XBitmap.h"
#include "kestrin/view/qt/QtOverlayCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>

GameWnd::GameWnd(QWidget* parent) : FrameWidget(parent)
{
    setObjectName("GameWindows");
    setFocusPolicy(Qt::ClickFocus);
}

GameWnd::~GameWnd()
{
    if (theEngine.gameViewWindow == this)
        theEngine.gameViewWindow = nullptr;
}

bool GameWnd::OnCreate()
{
    theEngine.gameViewWindow = this;
    delete theEngine.screen;
    theEngine.screen = new DDrawScreen();
    theEngine.screen->SetCanvasFactory(QtOverlayCanvas::Factory());
    if (!theEngine.screen->Init())
        return false;
    theEngine.screen->ResizeDisplay();
    setGeometry(0, 0, theDisplayState.viewWidth, theDisplayState.viewHeight);
    return true;
}

void GameWnd::LoadBootSplash()
{
    delete theEngine.splash;
    theEngine.splash = new XBitmap();
    theEngine.splash->LoadPng("GameData\\Wnd\\wnd.png");
    PreLoginRender = 1;
}

void GameWnd::LoadHeavyAssets()
{
    PrintAndRender(*this, "$HIY【系统】正在加载游戏资源，请稍后…$COM");
    // The scene, object, fight and magic tables load here once those parts
    // of the view are in the program.
    RenderIfDue(0);
}

QPoint GameWnd::ViewPoint(int x, int y)
{
    const DisplayState& d = theDisplayState;
    if (!d.scaledInterface)
        return QPoint(x, y);
    return QPoint(d.viewWidth > 0 ? MulDiv(x, 384, d.viewWidth) : x, d.viewHeight > 0 ? MulDiv(y, 320, d.viewHeight) : y);
}

void GameWnd::mousePressEvent(QMouseEvent* event)
{
    // Input before a room was entered is dropped; the scene takes the rest.
    if (!theEngine.InWorld)
        return;
    FrameWidget::mousePressEvent(event);
}

void GameWnd::keyPressEvent(QKeyEvent* event)
{
    if (!theEngine.InWorld)
        return;
    FrameWidget::keyPressEvent(event);
}

void PrintAndRender(GameWnd& view, const std::string& gbk)
{
    if (view.printLine)
        view.printLine(gbk);
    RenderIfDue(0);
}
