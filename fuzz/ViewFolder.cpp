/*
 * Gives callers an empty scratch folder and pack index, deleting the raw-pointer entries before
 * clearing the list that holds them.
 */
#include "fuzz/ViewFolder.h"

#include "kestrin/view/EngineState.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/view/PackIndex.h"

using namespace kestrin;

const ScratchFolder& FreshViewFolder()
{
    ClosePackFile();
    for (PackEntry* e : theEngine.packIndex)
        delete e;
    theEngine.packIndex.clear();
    const ScratchFolder& folder = ScratchFolder::Get();
    folder.Clear();
    return folder;
}
