/*
 * Builds an independent copy of a record's commands, targets, Tmr and Tlp.
 */
#include "pellor/patterns/CommandList.h"

namespace pellor {

CommandList::CommandList(const CommandRecord& record)
    : Cmd(record.Cmd), Obj(record.Obj), Tmr(record.Tmr), Tlp(record.Tlp)
{
}

}  // namespace pellor
