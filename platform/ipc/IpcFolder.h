#pragma once
// The per-user folder that holds one socket per running copy. Only its
// owner may open it: made 0700, and an existing one is used only when it
// is a real folder owned by this user that no one else can enter.
#include <string>

namespace platform {

class IpcFolder {
public:
    // $XDG_RUNTIME_DIR/<name>, else ~/.<name>; "" with the reason
    // when the folder cannot be made or fails the check.
    static std::string Ensure(const std::string& name, std::string* error);
    // Tests point every copy of the process at a folder of their own.
    static void OverrideRoot(const std::string& root);
    // The check alone, on an existing path.
    static bool IsPrivate(const std::string& path, std::string* error);
};

}  // namespace platform
