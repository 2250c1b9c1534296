#include "pellor/patterns/CommandList.h"

CommandList::CommandList(const CommandRecord& record)
    : Cmd(record.Cmd), Obj(record.Obj), Tmr(record.Tmr), Tlp(record.Tlp)
{
}
