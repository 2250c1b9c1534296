// Windows-style names from game data and the server resolved under a
// program folder that holds a few files, some with GBK names. Whatever a
// name says, the path found stays inside the folder.
#include "fuzz/FuzzCheck.h"
#include "fuzz/ScratchFolder.h"
#include "platform/fs/PathResolver.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace platform;

namespace {
const std::string& Folder()
{
    static const std::string path = [] {
        const ScratchFolder& folder = ScratchFolder::Get();
        std::filesystem::create_directories(folder.Path() + "/GameData/Wnd");
        // Names on disk are UTF-8 whatever the execution character set.
        const std::string info = reinterpret_cast<const char*>(u8"Info/消息");
        std::filesystem::create_directories(folder.Path() + "/" + info);
        folder.Write("GameData/Wnd/wnd.png", "x");
        folder.Write(info + reinterpret_cast<const char*>(u8"/记录.txt"), "x");
        folder.Write("client.cfg", "x");
        return folder.Path();
    }();
    return path;
}

void Inside(const std::string& resolved, const std::string& base)
{
    if (resolved.empty())
        return;
    FuzzCheck(resolved.starts_with(base) && (resolved.size() == base.size() || resolved[base.size()] == '/'),
              "the path is under the folder");
    FuzzCheck(resolved.find("/../") == std::string::npos && !resolved.ends_with("/.."), "the path never climbs");
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string name(reinterpret_cast<const char*>(data), size);
    const std::string& base = Folder();
    Inside(PathResolver::Resolve(name), base);
    Inside(PathResolver::ResolveForWrite(name), base);
    Inside(PathResolver::Resolve(name, base + "/GameData"), base + "/GameData");
    // A name the server may send names something directly inside the folder.
    if (PathResolver::IsSafeServerName(name)) {
        const std::string written = PathResolver::ResolveForWrite(name);
        FuzzCheck(written.empty() || written.find('/', base.size() + 1) == std::string::npos,
                  "a safe server name stays in its folder");
    }
    return 0;
}
