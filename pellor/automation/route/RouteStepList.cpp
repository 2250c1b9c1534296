/*
 * Empties and fills the step list, changing Count together with Steps and freeing compiled data
 * before the records go.
 */
#include "pellor/automation/route/RouteStepList.h"

namespace pellor {

void RouteStepList::Clear()
{
    for (CommandRecord& step : Steps)
        step.FreeCompiled();
    Steps.clear();
    Count = 0;
    Cursor = -1;
}

void RouteStepList::Append(CommandRecord step)
{
    Steps.push_back(std::move(step));
    ++Count;
}

}  // namespace pellor
