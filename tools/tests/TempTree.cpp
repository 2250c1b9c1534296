/*
 * The constructor makes the folder on disk, Write fills it, and the destructor deletes it with
 * everything inside.
 */
#include "tools/tests/TempTree.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace fs = std::filesystem;

TempTree::TempTree(const std::string& suffix)
{
    const auto* test = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = "tools-";
    if (test != nullptr) {
        name += std::string(test->test_suite_name()) + "-" + test->name();
    }
    // Parameterized tests have slashes in their names, which would otherwise read as parent
    // folders that mkdtemp does not create.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    // Unique per process: the same test may run in several builds at once.
    std::string pattern = (fs::path(testing::TempDir()) / (name + suffix + "-XXXXXX")).string();
    // mkdtemp overwrites the six X characters in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot make a scratch folder from " + pattern);
    }
    root_ = pattern;
}

TempTree::~TempTree()
{
    // With an error code, remove_all reports a failed removal without throwing from the
    // destructor.
    std::error_code ec;
    fs::remove_all(root_, ec);
}

void TempTree::Write(const fs::path& relative, const std::string& content) const
{
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}
