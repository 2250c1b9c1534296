#pragma once
#include <string>

namespace platform {

// The folder that holds the running program; data files live beside it.
class ProgramFolder {
public:
    static std::string Path();
    // Tests and tools point the programs at another folder.
    static void Override(const std::string& folder);
    static std::string Join(const std::string& name);
};

}  // namespace platform
