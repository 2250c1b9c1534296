#pragma once
// The one QApplication of the shell tests, and a scratch program folder
// with the generated game data in it.
#include <QApplication>

#include <string>

namespace kestrin {

QApplication& ShellApp();

class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& tag);
    ~ScratchFolder();
    const std::string& Path() const { return path_; }
    std::string Join(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

// Where tests leave pictures for a person to look at.
std::string ShotPath(const std::string& name);

}  // namespace kestrin
