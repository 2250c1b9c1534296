#pragma once
// A fresh scratch folder named after the running test, removed when done.
#include <filesystem>
#include <string>

class TempTree {
public:
    explicit TempTree(const std::string& suffix = "");
    ~TempTree();
    TempTree(const TempTree&) = delete;
    TempTree& operator=(const TempTree&) = delete;

    const std::filesystem::path& Root() const { return root_; }
    // Writes content to Root()/relative, making the folders on the way.
    void Write(const std::filesystem::path& relative, const std::string& content) const;

private:
    std::filesystem::path root_;
};
