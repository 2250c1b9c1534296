/*
 * Settles which folder data files are looked up in: an override if one is set, else DUSKVALE_HOME,
 * else the folder of the executable.
 */
#include "platform/fs/ProgramFolder.h"

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_lock;
std::string g_override;
}

std::string ProgramFolder::Path()
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (!g_override.empty())
            return g_override;
    }
    if (const char* env = std::getenv("DUSKVALE_HOME"); env && *env)
        return env;
    char buf[4096];
    ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    // readlink writes no terminating NUL, so the length it returned bounds the string.
    std::string exe(buf, static_cast<std::size_t>(n));
    std::size_t slash = exe.rfind('/');
    // "/opt/game/bin" gives "/opt/game"; "/bin" keeps its slash and gives "/".
    return slash == std::string::npos ? std::string(".") : exe.substr(0, slash == 0 ? 1 : slash);
}

void ProgramFolder::Override(const std::string& folder)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_override = folder;
}

std::string ProgramFolder::Join(const std::string& name)
{
    std::string dir = Path();
    if (!dir.empty() && dir.back() != '/')
        dir += '/';
    return dir + name;
}

}  // namespace platform
