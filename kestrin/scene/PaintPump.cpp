/*
 * Has the host dispatch paints, then asks for a frame only with an application object, AppActive
 * set and a screen.
 */
#include "kestrin/scene/PaintPump.h"

#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/SceneHost.h"

namespace kestrin {

void PumpPaintMessages()
{
    const bool application = TheSceneHost().DispatchPaintMessages();
    if (application && AppActive && theEngine.screen)
        RenderIfDue(40);
}

}  // namespace kestrin
