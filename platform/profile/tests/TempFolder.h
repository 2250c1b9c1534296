/*
 * Gives a test its own directory from mkdtemp, names files inside it, writes and reads them whole
 * as raw bytes, and deletes the tree on destruction.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {

// A fresh folder under /tmp for files a test writes, removed with the object.
class TempFolder {
public:
    TempFolder()
    {
        // mkdtemp overwrites the X's in place, so the template must be a writable array; on
        // failure path_ stays empty and the destructor removes nothing.
        char tmpl[] = "/tmp/suitetestXXXXXX";
        if (char* made = ::mkdtemp(tmpl))
            path_ = made;
    }
    ~TempFolder()
    {
        // With an error_code, a failed removal is not thrown out of the destructor.
        std::error_code ec;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    static void Write(const std::string& file, const std::string& bytes)
    {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }
    static std::string Read(const std::string& file)
    {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

private:
    std::string path_;
};

}  // namespace platform
