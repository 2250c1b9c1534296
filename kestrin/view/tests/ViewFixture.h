#pragma once
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace kestrin {

// A scratch program folder with no data.pk index loaded; collects trace lines.
class ViewFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Writes a loose file under the folder (a '/' path, created as given).
    void WriteFile(const std::string& relative, const std::string& bytes) const;
    // Re-reads the index of the folder's data.pk.
    bool ReloadIndex();

    std::string root;
    std::vector<std::string> traces;
};

}  // namespace kestrin
