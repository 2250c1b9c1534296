/*
 * Gives a harness one private folder to put files in. The first Get creates it and points
 * ProgramFolder at it, so code that asks for the program folder finds the harness's files. Setup
 * and writes throw on failure, while cleaning up ignores errors.
 */
#include "fuzz/ScratchFolder.h"

#include "platform/fs/ProgramFolder.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <vector>

using namespace platform;

ScratchFolder& ScratchFolder::Get()
{
    static ScratchFolder folder;
    return folder;
}

ScratchFolder::ScratchFolder()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/duskvale-fuzz-XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    name.push_back('\0');
    // mkdtemp overwrites the X's in place, hence the writable, terminated copy of the name.
    if (!mkdtemp(name.data()))
        throw std::runtime_error("no scratch folder");
    path_ = name.data();
    ProgramFolder::Override(path_);
}

ScratchFolder::~ScratchFolder()
{
    // The error code keeps remove_all from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

void ScratchFolder::Write(const std::string& relative, const uint8_t* data, std::size_t size) const
{
    std::FILE* f = std::fopen((path_ + "/" + relative).c_str(), "wb");
    if (!f)
        throw std::runtime_error("cannot write " + relative);
    if (size)
        std::fwrite(data, 1, size, f);
    std::fclose(f);
}

void ScratchFolder::Write(const std::string& relative, const std::string& bytes) const
{
    Write(relative, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

void ScratchFolder::Clear() const
{
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(path_, ec))
        std::filesystem::remove_all(e.path(), ec);
}
