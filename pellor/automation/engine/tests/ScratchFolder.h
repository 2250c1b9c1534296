#pragma once
// A folder of its own for one test, removed afterwards; files are written
// as the bytes given (GBK in the sources' run-time charset).
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace pellor {

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name)
        : path_(std::filesystem::temp_directory_path() /
                ("pellor_engine_" + name + "_" + std::to_string(::getpid())))
    {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }

    std::string Write(const std::string& file, const std::string& bytes) const
    {
        const std::string full = (path_ / file).string();
        std::ofstream(full, std::ios::binary) << bytes;
        return full;
    }
    std::string Path(const std::string& file) const { return (path_ / file).string(); }

private:
    std::filesystem::path path_;
};

}  // namespace pellor
