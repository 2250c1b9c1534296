/*
 * Sizes the two label fonts from the display mode, the interface scaling and the dots per inch,
 * replaces them in the engine state and makes the scene drop sizes measured with the old ones.
 */
#include "kestrin/scene/LabelFonts.h"

#include "kestrin/view/CanvasFont.h"
#include "kestrin/scene/ActorManager.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/scene/Map.h"
#include "kestrin/scene/ObjectLayer.h"
#include "kestrin/state/DisplayState.h"

namespace kestrin {

const CanvasFont* PlainLabelFont()
{
    return dynamic_cast<const CanvasFont*>(theEngine.LabelFont);
}

const CanvasFont* BoldLabelFont()
{
    if (const auto* bold = dynamic_cast<const CanvasFont*>(theEngine.LabelFontBold))
        return bold;
    return PlainLabelFont();
}

void CreateUiFonts(int dpi, const char* plainFace)
{
    const DisplayState& d = theDisplayState;
    int pixels;
    bool bold;
    if (d.displayMode >= 2) {
        // At 96 dpi a client 520 high gives 12 pixels and one 1040 high gives 24.
        pixels = MulDiv(d.clientHeight * 9 / 520, dpi, 72);
        bold = true;
    } else if (d.scaledInterface) {
        // Dividing by 54 makes text a third larger than 72 does: 16 pixels against 12 at 96 dpi.
        pixels = MulDiv(9, dpi, 54);
        bold = true;
    } else {
        pixels = MulDiv(9, dpi, 72);
        bold = false;
    }
    // Font pointers fetched before this call are dead afterwards.
    delete theEngine.LabelFont;
    delete theEngine.LabelFontBold;
    theEngine.LabelFont = new CanvasFont(plainFace, pixels, bold);
    theEngine.LabelFontBold = new CanvasFont("SimSun", pixels, true);
    if (ActorManager* actors = ActorManager::Current())
        actors->ForgetLabelSizes();
    if (ObjectLayer* layer = ObjectLayer::Current())
        layer->ForgetLabelSizes();
    if (Map* map = Map::Current())
        map->ForgetLabelSizes();
}

}  // namespace kestrin
