// A data.pk file: its index read, then every member it names opened (stored
// or LZW-packed) and read as text tokens.
#include "fuzz/FuzzCheck.h"
#include "fuzz/ViewFolder.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/view/PackIndex.h"
#include "kestrin/view/ResourceFile.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace kestrin;

// Each input becomes the pack file in a fresh folder, and the index is loaded from it before any
// member is opened. Member names are copied out first, then each is opened, searched for two keys
// and read through token by token. A member that does not open is simply passed over.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ScratchFolder& folder = FreshViewFolder();
    folder.Write("data.pk", data, size);
    LoadPackIndex();
    std::vector<std::string> names;
    // At most 16 names are taken, which bounds the work per input. strnlen stops at the field's
    // size, so a name filling it needs no terminating zero.
    for (const PackEntry* e : theEngine.packIndex)
        if (names.size() < 16)
            names.emplace_back(e->name, strnlen(e->name, sizeof e->name));
    for (const std::string& name : names) {
        ResourceFile file;
        if (!file.Open(name.c_str()))
            continue;
        FuzzCheck(file.GetSize() >= 0 && file.Data(), "an open member has its bytes");
        char token[32];
        file.GetInt("width");
        file.GetString("name", token, sizeof token);
        file.Seek(0, 0);
        while (!file.AtEnd() && file.ReadToken(token, sizeof token) >= -1 && file.Seek(0, 1) < file.GetSize()) {
        }
    }
    FreshViewFolder();
    return 0;
}
