// Profile files as the script reader and the private-profile functions read
// them. Input: section, key and value lines, then the file. A value the
// profile says it can hold reads back byte for byte once written.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ScratchFolder.h"
#include "pellor/patterns/IniReader.h"
#include "pellor/patterns/IniSection.h"
#include "platform/profile/PrivateProfile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

using namespace platform;

using namespace pellor;

// The first three lines of the input name a section, a key and a value, and the rest is the file.
// IniReader only has to survive it; the checks are on what PrivateProfile returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string section = in.TakeUntil('\n');
    const std::string key = in.TakeUntil('\n');
    const std::string value = in.TakeUntil('\n');
    const std::string content = in.Rest();
    const ScratchFolder& folder = ScratchFolder::Get();
    const std::string path = folder.Path() + "/profile.ini";
    folder.Write("profile.ini", content);

    IniReader reader(path);
    reader.Parse();
    std::vector<std::pair<std::string, std::string>> names;
    for (const IniSection& s : reader.Sections())
        for (const IniKey& k : s.Keys)
            if (names.size() < 32)
                names.emplace_back(s.Name, k.Name);
    for (const auto& [s, k] : names)
        reader.GetValue(s, k);
    reader.GetValue(section, key);
    // Removal comes last, as the lookup before it needs the section still in place.
    if (IniSection* s = reader.FindSection(section)) {
        reader.GetKeyInSection(s, key);
        reader.RemoveSection(s);
    }

    PrivateProfile::Lookup(content, section, key);
    PrivateProfile::GetInt(section, key, -1, path);
    // The buffer is 1 to 17 bytes with one kept for the terminator: a value of 20 bytes gives a
    // buffer of 4 and at most 3 characters back.
    const std::string cut = PrivateProfile::GetString(section, key, "", 1 + value.size() % 17, path);
    FuzzCheck(cut.size() <= value.size() % 17, "the value is cut to the buffer");
    // The write runs whatever CanHold says, so values that cannot be held reach the writer too.
    // The default "\x01" keeps a missing key from passing for an empty value.
    if (PrivateProfile::WriteString(section, key, value, path) && PrivateProfile::CanHold(value))
        FuzzCheck(PrivateProfile::GetString(section, key, "\x01", value.size() + 1, path) == value,
                  "a written value reads back");
    return 0;
}
