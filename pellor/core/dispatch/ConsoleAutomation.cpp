/*
 * Builds the caption from the switches that are on and hands it to the console's callback, if one
 * is set.
 */
#include "pellor/core/dispatch/ConsoleAutomation.h"

namespace pellor {

std::string ConsoleAutomation::SwitchTitle() const
{
    std::string title = "Duskvale客户端";
    const std::pair<bool, const char*> marks[] = {
        {CaptainMode, " <队>"},   {TriggersEnabled, " <触>"}, {HotKeysEnabled, " <热>"},
        {LoopEnabled, " <循>"},   {ExpStatsEnabled, " <算>"}, {AutoClear, " <清>"},
        {LogEnabled, " <记>"},    {SilentEnabled, " <静>"},   {AntiIdleEnabled, " <OL>"},
    };
    // Marks follow the table's order: captain mode and hot keys give "Duskvale客户端 <队> <热>".
    for (const auto& [on, mark] : marks)
        if (on)
            title += mark;
    return title;
}

void ConsoleAutomation::UpdateTitle()
{
    if (SetCaption)
        SetCaption(SwitchTitle());
}

}  // namespace pellor
