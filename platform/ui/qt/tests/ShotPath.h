#pragma once
// Where a test writes the picture a person looks at: a file in the shots
// folder, which is made when missing.
#include <filesystem>
#include <string>

namespace platform {

inline std::string ShotPath(const std::string& folder, const std::string& name)
{
    std::filesystem::create_directories(folder);
    return folder + "/" + name;
}

}  // namespace platform
