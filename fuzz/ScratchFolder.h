#pragma once
// A program folder of the harness's own under the temporary folder, made
// once per process and removed at exit; the harness writes its input there
// as the files a reader opens.
#include <cstddef>
#include <cstdint>
#include <string>

class ScratchFolder {
public:
    // The process's folder, made on first use and set as the program folder.
    static ScratchFolder& Get();

    const std::string& Path() const { return path_; }
    // Writes a file under the folder (a '/' path; its folders must exist).
    void Write(const std::string& relative, const uint8_t* data, std::size_t size) const;
    void Write(const std::string& relative, const std::string& bytes) const;
    // Empties the folder, keeping it.
    void Clear() const;

private:
    ScratchFolder();
    ~ScratchFolder();
    std::string path_;
};
