// Script files as the automation loads them: the top script and the scripts
// it chains to, then the placeholders put in again once the own character
// is named. Input: up to three files cut at the byte 0x01 (a.ini, b.ini,
// c.ini); a count of any size must cost no more than the lines written.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "pellor/automation/engine/ScriptFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace pellor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::vector<std::string> files = in.Pieces('\x01');
    const ScratchFolder& folder = ScratchFolder::Get();
    folder.Clear();
    static const char* const kNames[] = {"a.ini", "b.ini", "c.ini"};
    for (std::size_t i = 0; i < files.size() && i < std::size(kNames); ++i)
        folder.Write(kNames[i], files[i]);

    ScriptFile script;
    script.SetPath(folder.Path() + "/a.ini");
    if (!script.Load()) {
        FuzzCheck(files.empty(), "a written top script loads");
        return 0;
    }
    FuzzCheck(!script.LoadedPaths.empty() && script.LoadedPaths[0] == script.GetPath(), "the top script is read first");
    FuzzCheck(script.QuickButtonRecords.size() == ScriptFile::kQuickButtons * script.LoadedPaths.size(),
              "twelve quick buttons from each file");
    for (const CommandRecord& r : script.CircleEntries)
        FuzzCheck(!r.Cmd.empty(), "a loop entry has commands");
    for (const std::string& entry : script.killer)
        FuzzCheck(!entry.empty(), "a list keeps no empty entry");

    script.Name = "王五";
    script.ID = "42";
    script.PrepareAgain();
    // A reload over the model left in place.
    script.Load();
    return 0;
}
