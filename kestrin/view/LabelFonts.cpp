/*
 * Picks the engine's label fonts by dynamic_cast, so a font of another type counts as absent.
 */
#include "kestrin/view/LabelFonts.h"

#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/EngineState.h"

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
