/*
 * Gives each test its own temporary program folder and an empty pack index, and undoes both
 * afterwards. The index is a global list of owned raw pointers, so its entries are deleted before
 * the list is cleared.
 */
#include "kestrin/view/tests/ViewFixture.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/view/PackIndex.h"
#include "platform/fs/ProgramFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace kestrin {
using namespace ::platform;

void ViewFixture::SetUp()
{
    // mkdtemp replaces the X characters in place, so this has to be a writable array.
    char tmpl[] = "/tmp/kestrinviewXXXXXX";
    root = ::mkdtemp(tmpl);
    ProgramFolder::Override(root);
    ClosePackFile();
    SetDebugTraceSink([this](const std::string& line) { traces.push_back(line); });
}

void ViewFixture::TearDown()
{
    // The sink captures this fixture, so it must be gone before the fixture is destroyed.
    SetDebugTraceSink(nullptr);
    ClosePackFile();
    for (PackEntry* e : theEngine.packIndex)
        delete e;
    theEngine.packIndex.clear();
    ProgramFolder::Override({});
    std::filesystem::remove_all(root);
}

void ViewFixture::WriteFile(const std::string& relative, const std::string& bytes) const
{
    std::filesystem::path p = root + "/" + relative;
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

bool ViewFixture::ReloadIndex()
{
    // Dropping the old entries first keeps several loads in one test from adding up.
    ClosePackFile();
    for (PackEntry* e : theEngine.packIndex)
        delete e;
    theEngine.packIndex.clear();
    return LoadPackIndex();
}

}  // namespace kestrin
