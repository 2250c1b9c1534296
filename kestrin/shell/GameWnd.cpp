/*
 * Sets up the pieces of the game picture in theEngine and passes mouse and key input to the view
 * in use. OnCreate starts the screen, LoadBootSplash makes sure a map exists, and LoadHeavyAssets
 * uses that map before it builds the object layer, the fight scene and the magic table, drawing
 * frames during the work. Input is ignored until InWorld is set; after that FightMode picks the
 * map or the fight scene for clicks, while keys go to the map alone.
 */
#include "kestrin/shell/GameWnd.h"

#include "kestrin/shell/MainWnd.h"
#include "kestrin/fight/FightScene.h"
#include "kestrin/fight/MagicTable.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"

#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/SceneHost.h"
#include "kestrin/view/XBitmap.h"
#include "kestrin/view/qt/QtOverlayCanvas.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace kestrin {

GameWnd::GameWnd(QWidget* parent) : FrameWidget(parent)
{
    setObjectName("GameWindows");
    setFocusPolicy(Qt::ClickFocus);
}

GameWnd::~GameWnd()
{
    // The test keeps the end of an older view from clearing the pointer to a newer one.
    if (theEngine.gameViewWindow == this)
        theEngine.gameViewWindow = nullptr;
}

bool GameWnd::OnCreate()
{
    theEngine.gameViewWindow = this;
    // A repeated call replaces the screen; on the first one the pointer may be null, which delete
    // accepts.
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
    // An existing map is kept, unlike the splash, which is made anew on each call.
    if (!theEngine.map)
        theEngine.map = new Map;
    PreLoginRender = 1;
}

// A repeated call deletes the old layer, fight scene and magic table before making new ones, but
// goes on using the current map. Without a map the shared assets are skipped.
void GameWnd::LoadHeavyAssets(GameConnection* session)
{
    PrintAndRender(*this, "$HIY【系统】正在加载游戏资源，请稍后…$COM");
    if (Map* map = Map::Current())
        map->LoadSharedAssets();
    RenderIfDue(0);
    delete theEngine.objectLayer;
    auto* layer = new ObjectLayer;
    theEngine.objectLayer = layer;
    layer->LoadInfoTable("GameData\\Object\\Object.txt");
    delete theEngine.fightScene;
    auto* fight = new FightScene(session);
    theEngine.fightScene = fight;
    // The ground hooks ask for the current layer on each call instead of capturing the local
    // pointer, so they do not hold on to a layer that a later load deletes.
    fight->hooks.groundClear = [] {
        if (ObjectLayer* l = ObjectLayer::Current())
            l->Clear();
    };
    fight->hooks.groundSetOrigin = [](int32_t x, int32_t y) {
        if (ObjectLayer* l = ObjectLayer::Current())
            l->SetOrigin(x, y);
    };
    fight->hooks.groundDrawAll = [](uint32_t* view, int32_t pitch, OverlayCanvas* overlay) {
        if (ObjectLayer* l = ObjectLayer::Current())
            l->DrawAll(view, pitch, overlay);
    };
    fight->hooks.groundHitTest = [](int32_t x, int32_t y) {
        ObjectLayer* l = ObjectLayer::Current();
        const GroundObject* g = l ? l->HitTest(x, y) : nullptr;
        // 0 stands for no object, both when there is no layer and when nothing was hit.
        return g ? g->objectId : 0;
    };
    fight->hooks.hidePopup = [] { TheSceneHost().HidePopup(); };
    fight->hooks.openObjectMenu = [] { TheSceneHost().OpenObjectMenu(); };
    fight->hooks.activateView = [] { TheSceneHost().ActivateGameView(); };
    fight->LoadInfoTable("GameData\\Fight\\model.txt");
    delete theEngine.magicTable;
    auto* magic = new MagicTable;
    theEngine.magicTable = magic;
    magic->Load("GameData\\Fight\\Magic\\Magic.txt");
}

QPoint GameWnd::ViewPoint(int x, int y)
{
    const DisplayState& d = theDisplayState;
    if (!d.scaledInterface)
        return QPoint(x, y);
    // In a 768x640 view the window point (400, 300) becomes (200, 150). An axis whose view size is
    // not positive keeps its value, which avoids a division by zero.
    return QPoint(d.viewWidth > 0 ? MulDiv(x, 384, d.viewWidth) : x, d.viewHeight > 0 ? MulDiv(y, 320, d.viewHeight) : y);
}

namespace {

// A left press or a right release, in picture points, to the scene or the fight view.
void RouteClick(const QPoint& p, bool leftDown)
{
    // A FightMode other than 0 or 1 drops the click.
    if (theEngine.FightMode == 0) {
        if (Map* map = Map::Current())
            leftDown ? map->OnLButtonDown(p.x(), p.y()) : map->OnRButtonUp(p.x(), p.y());
    } else if (theEngine.FightMode == 1) {
        // The cast gives null when there is no fight scene or the object is of another class, and
        // the click is then ignored.
        if (auto* fight = dynamic_cast<FightScene*>(theEngine.fightScene))
            leftDown ? fight->OnLButtonDown(p.x(), p.y()) : fight->OnRButtonUp(p.x(), p.y());
    }
}

} // namespace

// Input before a room was entered is dropped; the scene or the fight view takes the rest.
void GameWnd::mousePressEvent(QMouseEvent* event)
{
    if (!theEngine.InWorld)
        return;
    if (event->button() == Qt::LeftButton)
        RouteClick(ViewPoint(event->position().toPoint().x(), event->position().toPoint().y()), true);
    FrameWidget::mousePressEvent(event);
}

void GameWnd::mouseReleaseEvent(QMouseEvent* event)
{
    if (!theEngine.InWorld)
        return;
    // The other buttons skip the routing but still reach the base class.
    if (event->button() == Qt::RightButton)
        RouteClick(ViewPoint(event->position().toPoint().x(), event->position().toPoint().y()), false);
    FrameWidget::mouseReleaseEvent(event);
}

namespace {

// The scene's keys by their virtual-key numbers.
int VirtualKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_F3:
        return Map::kF3;
    case Qt::Key_F5:
        return Map::kF5;
    case Qt::Key_F8:
        return Map::kF8;
    default:
        // Keys without a number here are still handed to the map, as 0.
        return 0;
    }
}

} // namespace

// The fight view has no keys of its own.
void GameWnd::RouteKey(QKeyEvent* event, bool down)
{
    // Outside FightMode 0 the map stays null and neither branch runs; the callers still pass the
    // event on to FrameWidget.
    Map* map = theEngine.FightMode == 0 ? Map::Current() : nullptr;
    if (map && down)
        map->OnKeyDown(VirtualKey(event->key()));
    else if (map)
        map->OnKeyUp(VirtualKey(event->key()));
}

void GameWnd::keyPressEvent(QKeyEvent* event)
{
    if (!theEngine.InWorld)
        return;
    RouteKey(event, true);
    FrameWidget::keyPressEvent(event);
}

void GameWnd::keyReleaseEvent(QKeyEvent* event)
{
    if (!theEngine.InWorld)
        return;
    RouteKey(event, false);
    FrameWidget::keyReleaseEvent(event);
}

void PrintAndRender(GameWnd& view, const std::string& gbk)
{
    // The callback is optional; the frame is drawn with or without it.
    if (view.printLine)
        view.printLine(gbk);
    RenderIfDue(0);
}

}  // namespace kestrin
