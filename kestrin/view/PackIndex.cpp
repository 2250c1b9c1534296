/*
 * Reads the directory of data.pk into the engine state and keeps a separate handle open for
 * reading members. LoadPackIndex opens and closes its own file, so it does not move the shared
 * handle. That handle and its size belong together and are reset together.
 */
#include "kestrin/view/PackIndex.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/PackEntry.h"
#include "platform/fs/PathResolver.h"

#include <cstring>
#include <memory>

namespace kestrin {
using namespace ::platform;

namespace {
std::FILE* g_pack = nullptr;
int64_t g_packSize = 0;

std::FILE* OpenDataPk()
{
    std::string path = PathResolver::Resolve("data.pk");
    return path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
}

} // namespace

bool LoadPackIndex()
{
    std::FILE* f = OpenDataPk();
    if (!f)
        return false;
    unsigned char header[20];
    if (std::fread(header, 1, sizeof header, f) != sizeof header) {
        DebugTrace("data.pk header fread fail");
        std::fclose(f);
        return false;
    }
    int32_t count;
    // The count fills the last four of the 20 header bytes, so record i starts at 20 + 1040 * i,
    // record 2 at 2100.
    std::memcpy(&count, header + 16, 4);
    if (count < 1 || count > 200000) {
        DebugTrace("data.pk bad dwNumFiles=%d", count);
        std::fclose(f);
        return false;
    }
    for (int32_t i = 0; i < count; ++i) {
        auto entry = std::make_unique<PackEntry>();
        if (std::fread(entry.get(), 1, sizeof(PackEntry), f) != sizeof(PackEntry)) {
            DebugTrace("data.pk entry fread fail");
            std::fclose(f);
            return false;
        }
        // Past a record like this the rest can't be trusted; the ones before it stay usable.
        if (!std::memchr(entry->name, 0, sizeof entry->name) || entry->offset < 0) {
            DebugTrace("data.pk entry %d damaged", i);
            std::fclose(f);
            return false;
        }
        // Ownership passes to the list, which is appended to and not emptied first.
        theEngine.packIndex.push_back(entry.release());
    }
    std::fclose(f);
    return true;
}

std::FILE* OpenPackFile()
{
    if (!g_pack) {
        g_pack = OpenDataPk();
        // If the seek fails, the size stays 0 and the handle is still returned. The position is
        // left at the end, so a reader must seek first.
        if (g_pack && std::fseek(g_pack, 0, SEEK_END) == 0) {
            g_packSize = std::ftell(g_pack);
        }
    }
    return g_pack;
}

int64_t PackFileSize()
{
    return g_pack ? g_packSize : 0;
}

void ClosePackFile()
{
    if (g_pack)
        std::fclose(g_pack);
    // With null here the next OpenPackFile resolves the path again.
    g_pack = nullptr;
    g_packSize = 0;
}

}  // namespace kestrin
