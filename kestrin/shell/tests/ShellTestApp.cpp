/*
 * Supplies the shell tests with one shared QApplication, a per-process temporary program folder
 * linked to the generated game data, and a place for screenshots.
 */
#include "kestrin/shell/tests/ShellTestApp.h"

#include <filesystem>
#include <unistd.h>

namespace kestrin {

QApplication& ShellApp()
{
    // QApplication keeps references to argc and argv, so both must live as long as it does.
    static int argc = 1;
    static char name[] = "kestrin_shell_tests";
    static char* argv[] = {name, nullptr};
    // Left to the end of the process: torn down at exit it outlives the
    // input devices it owns.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

ScratchFolder::ScratchFolder(const std::string& tag)
{
    namespace fs = std::filesystem;
    path_ = (fs::temp_directory_path() / ("kestrin_shell_" + tag + "_" + std::to_string(getpid()))).string();
    fs::remove_all(path_);
    fs::create_directories(path_);
    const fs::path data = SUITE_GAMEDATA_DIR;
    fs::create_symlink(data / "data.pk", fs::path(path_) / "data.pk");
    fs::create_directory_symlink(data / "GameData", fs::path(path_) / "GameData");
}

ScratchFolder::~ScratchFolder()
{
    std::error_code ec;
    // remove_all deletes the symbolic links themselves, not the game data behind them, and the
    // error code form reports a failure without throwing from the destructor.
    std::filesystem::remove_all(path_, ec);
}

std::string ShotPath(const std::string& name)
{
    const std::filesystem::path dir = std::filesystem::path(SHELL_OUTPUT_DIR) / "shots";
    std::filesystem::create_directories(dir);
    return (dir / name).string();
}

}  // namespace kestrin
