/*
 * Chooses, makes and checks the folder for the sockets. Ensure takes the first root that applies
 * (the override, the runtime folder, the home folder), creates the folder under it and lets
 * IsPrivate decide whether the result may be used.
 */
#include "platform/ipc/IpcFolder.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex rootLock;
// Empty means no override.
std::string rootOverride;

// The user's home: $HOME when it is an absolute path, else the password entry's.
std::string HomeFolder()
{
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return home;
    passwd entry {};
    passwd* found = nullptr;
    // The entry's strings, pw_dir among them, point into this buffer, so the result is copied out
    // before it goes.
    std::vector<char> buffer(16384);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found && found->pw_dir &&
        *found->pw_dir == '/')
        return found->pw_dir;
    return {};
}

} // namespace

void IpcFolder::OverrideRoot(const std::string& root)
{
    std::lock_guard<std::mutex> hold(rootLock);
    rootOverride = root;
}

bool IpcFolder::IsPrivate(const std::string& path, std::string* error)
{
    struct stat st {};
    // lstat does not follow a symbolic link, so a link of that name fails the folder test even
    // when its target would pass.
    if (::lstat(path.c_str(), &st) != 0) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return false;
    }
    // 077 covers the group and other bits: 0700 passes, while 0750 leaves 050 and is refused.
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid() || (st.st_mode & 077) != 0) {
        if (error)
            *error = path + ": not a private folder of this user";
        return false;
    }
    return true;
}

std::string IpcFolder::Ensure(const std::string& name, std::string* error)
{
    std::string root;
    {
        std::lock_guard<std::mutex> hold(rootLock);
        root = rootOverride;
    }
    std::string path;
    if (!root.empty()) {
        path = root + "/" + name;
    } else if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime == '/') {
        path = std::string(runtime) + "/" + name;
    } else if (const std::string home = HomeFolder(); !home.empty()) {
        // Not a shared folder such as /tmp, where another user could take the name first.
        path = home + "/." + name;
    } else {
        if (error)
            *error = "no runtime folder and no home folder";
        return {};
    }
    // An existing path is no failure yet; the check below judges it.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        if (error)
            *error = path + ": " + std::strerror(errno);
        return {};
    }
    if (!IsPrivate(path, error))
        return {};
    return path;
}

}  // namespace platform
