#pragma once
#include <string>
#include <string_view>

namespace pellor {

// A file path split into its parts. Paths are GBK text; both '/' and '\'
// separate folders, and the normalised form uses '/'.
class FilePathParts {
public:
    FilePathParts() = default;
    explicit FilePathParts(std::string_view path) { Split(path); }
    virtual ~FilePathParts() = default;

    void Split(std::string_view path);

    const std::string& FileName() const { return FileName_; }
    const std::string& BaseName() const { return BaseName_; }
    // With its trailing '/', empty when the path names no folder.
    const std::string& Folder() const { return Folder_; }
    const char* FullPath() const { return FullPath_.c_str(); }

private:
    std::string FileName_;
    std::string BaseName_;
    std::string Folder_;
    std::string FullPath_;
};

}  // namespace pellor
