/*
 * Loads a script in INI form, and the scripts it names in turn, into trigger records, pattern
 * lists and command lists. Load opens one file at a time in Reader, and LoadOne appends that
 * file's entries to the same containers, so entries of chained files stand after those of the
 * first. The settings are read before the sections, since the counts limit what is read and Name,
 * ID and TransObj go into the texts and patterns. The reading helpers need Reader, which exists
 * only while Load works on a file; PrepareAgain works on the loaded entries alone and can run
 * later.
 */
#include "pellor/automation/engine/ScriptFile.h"

#include "pellor/patterns/NumberedNames.h"
#include "pellor/patterns/ReadableFile.h"
#include "pellor/patterns/SplitString.h"
#include "pellor/patterns/SubstitutePlaceholders.h"
#include "pellor/automation/engine/ParseKeyName.h"
#include "pellor/core/stream/FilePathParts.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <climits>
#include <cstdlib>

namespace pellor {
using namespace ::platform;

namespace {

// The file a path names, so that two spellings of one file compare equal.
std::string RealPath(const std::string& fsPath)
{
    // Given a null buffer, realpath allocates the result, which must be freed here. When it fails
    // the path stands for itself, and two spellings of it then count as different files.
    char* real = ::realpath(fsPath.c_str(), nullptr);
    if (!real)
        return fsPath;
    std::string out(real);
    std::free(real);
    return out;
}

std::string Numbered(const char* prefix, int n)
{
    return prefix + std::to_string(n);
}

} // namespace

// Script paths stay in GBK in Path and LoadedPaths; they become UTF-8 here, just before the file
// system sees them.
std::string ScriptFile::FileSystemPath(std::string_view path)
{
    return TextCodec::GbkToUtf8(FilePathParts(path).FullPath());
}

// A missing key and a key with no value are treated alike: both give the fallback.
std::string ScriptFile::GetString(std::string_view section, std::string_view key, std::string_view fallback)
{
    std::string value = Reader->GetValue(section, key);
    return value.empty() ? std::string(fallback) : value;
}

// The fallback stands in for an absent or empty value, not for zero: "WupinNum=0" gives 0, not
// 200.
int32_t ScriptFile::GetInt(std::string_view section, std::string_view key, int32_t fallback)
{
    std::string value = Reader->GetValue(section, key);
    return value.empty() ? fallback : DecimalText::ToInt32(value);
}

// Fills a record from a section and takes that section out of the reader. Fields whose key is
// absent stay as the caller passed them. False means there was no such section, and the record is
// untouched.
bool ScriptFile::ReadCommandRecord(std::string_view section, CommandRecord& record)
{
    IniSection* found = Reader->FindSection(section);
    if (!found)
        return false;
    record.Section = std::string(section);
    // The later of a repeated key wins.
    for (const IniKey& key : found->Keys) {
        if (key.Name == "msg")
            record.Msg = key.Value;
        else if (key.Name == "cmd")
            SplitString(key.Value, record.Cmd, ';');
        else if (key.Name == "obj")
            SplitString(key.Value, record.Obj, ';');
        else if (key.Name == "tmr")
            record.Tmr = DecimalText::ToInt32(key.Value);
        else if (key.Name == "tlp")
            record.Tlp = DecimalText::ToInt32(key.Value);
    }
    // This comes last because found points at the section whose keys were just read; it must not
    // be used afterwards.
    Reader->RemoveSection(found);
    return true;
}

// Compiled patterns are released entry by entry before the containers are emptied. Name, ID and
// the counts are not reset, so a Name from an earlier load lasts until a file gives another.
void ScriptFile::Clear()
{
    LoadedPaths.clear();
    for (auto* records : {&CircleEntries, &HotKeys, &QuickButtonRecords, &SharedTriggers}) {
        for (CommandRecord& r : *records)
            r.FreeCompiled();
        records->clear();
    }
    for (TriggerSet& set : TriggerSets)
        set.FreeCompiled();
    TriggerSets.clear();
    for (auto* list : {&Enemys, &Fight_Room, &Follow, &Wupin, &Nosell, &Goods, &Notar, &killer, &precmd})
        list->clear();
    for (CapturePattern& c : SeekPatterns)
        c.FreeCompiled();
    SeekPatterns.clear();
    for (FilterPattern& f : Filters)
        f.FreeCompiled();
    Filters.clear();
    RouteSteps.Clear();
}

// False means the first script could not be read; that is checked before Clear, so what was loaded
// earlier is still there. A later file of the chain that cannot be read just ends the chain, and
// the result is still true.
bool ScriptFile::Load()
{
    std::string fsPath = FileSystemPath(Path);
    if (!ReadableFile(fsPath))
        return false;
    Clear();
    // Taken once from the first script, so every sharescript name in the chain is relative to that
    // folder.
    const std::string folder = FilePathParts(Path).Folder();
    std::string current = Path;
    std::vector<std::string> realPaths;
    for (;;) {
        // A chain that comes back to a file read before ends there.
        const std::string real = RealPath(fsPath);
        // For a chain A, B, A the third turn finds A among the real paths and stops, leaving A and
        // B loaded once each.
        bool seen = false;
        for (const std::string& p : realPaths)
            seen = seen || p == real;
        if (seen)
            break;
        realPaths.push_back(real);
        Reader = std::make_unique<IniReader>(fsPath);
        Reader->Parse();
        LoadedPaths.push_back(current);
        LoadOne();
        // The next name has to be fetched before the reader of this file is dropped.
        const std::string next = GetString("setting", "sharescript", "");
        Reader.reset();
        if (next.empty())
            break;
        current = folder + next;
        fsPath = FileSystemPath(current);
        if (!ReadableFile(fsPath))
            break;
    }
    return true;
}

// TransObj is left empty here; only Name and ID are handed over for filling in.
std::string ScriptFile::PatternText(std::string text) const
{
    SubstitutePlaceholders(text, Name, ID, {}, true, false);
    return text;
}

// A null handle alone is not an error: an empty pattern or a variable pattern may have none. Call
// it after the pattern was prepared or compiled. It only reports; the entry is still kept by the
// callers.
void ScriptFile::ReportIfBad(const RegexHandle& compiled, const std::string& pattern, const std::string& where)
{
    if (!compiled && !pattern.empty() && !CommandRecord::IsVariablePattern(pattern) && BadPattern)
        BadPattern(where, pattern);
}

// Runs once for each file of the chain. The counts and TransObj are taken afresh from every file,
// while Name and ID change only when the file gives real ones.
void ScriptFile::LoadOne()
{
    TrigerSetNum = GetInt("Setting", "TrigerSetNum", 0);
    TrigerShareNum = GetInt("Setting", "TrigerShareNum", 0);
    HotKeyNum = GetInt("Setting", "HotKeyNum", 0);
    CircleNum = GetInt("Setting", "CircleNum", 0);
    ClsTime = GetInt("Setting", "ClsTime", 0);
    WupinNum = GetInt("Setting", "WupinNum", 200);
    // The fallback is the placeholder itself, so a file without a Name fails the test below and
    // leaves the Name of an earlier file in force. ID works the same way with "0".
    const std::string name = GetString("Setting", "Name", "名字");
    if (name != "名字" && name != "$Name")
        Name = name;
    const std::string id = GetString("Setting", "ID", "0");
    if (id != "0" && id != "$ID")
        ID = id;
    TransObj = GetString("Setting", "TransObj", "tie");

    // The counts name sections; only those the file holds can be read.
    sections_ = NumberedNames::OfSections(*Reader);
    for (int32_t n : sections_.UpTo("Share_", TrigerShareNum)) {
        CommandRecord record;
        const std::string section = Numbered("Share_", n);
        // A shared trigger without a message is skipped, though its section has already left the
        // reader.
        if (!ReadCommandRecord(section, record) || record.Msg.empty())
            continue;
        // Prepare must come before the report, which looks at the compiled result, and both before
        // the move, which empties the record.
        record.Prepare(Name, ID, TransObj, true);
        ReportIfBad(record.Compiled, record.Msg, "[" + section + "]");
        SharedTriggers.push_back(std::move(record));
    }
    LoadCircle();
    LoadHotKeys();
    LoadQuickButtons();
    LoadTriggerSets();
    LoadList("Enemys", "Enemys_Num", "Enemys_", Enemys);
    LoadList("Fight_Room", "Fight_NUM", "Fight_", Fight_Room);
    LoadList("Follow", "Follow_NUM", "Follow_", Follow);
    // This list has no count key of its own; the null makes ForEachEntry use WupinNum from the
    // settings. Its keys have no underscore, as in "Wupin7".
    LoadList("Wupin", nullptr, "Wupin", Wupin);
    LoadList("Nosell", "Nosell_NUM", "Nosell_", Nosell);
    LoadList("Notar", "Notar_NUM", "Notar_", Notar);
    LoadList("Goods", "Goods_Num", "Goods_", Goods);
    LoadSeek();
    LoadKiller();
    LoadPreCmd();
    LoadFilter();
}

// A circle entry needs commands but no message. Its patterns are not reported when they fail to
// compile.
void ScriptFile::LoadCircle()
{
    for (int32_t n : sections_.UpTo("Circle_", CircleNum)) {
        CommandRecord record;
        if (!ReadCommandRecord(Numbered("Circle_", n), record) || record.Cmd.empty())
            continue;
        record.Prepare(Name, ID, TransObj, false);
        CircleEntries.push_back(std::move(record));
    }
}

// Read key by key instead of through ReadCommandRecord, because the key names differ; the sections
// therefore stay in the reader. An entry whose Key gives no key name is skipped.
void ScriptFile::LoadHotKeys()
{
    for (int32_t n : sections_.UpTo("HotKey_", HotKeyNum)) {
        const std::string section = Numbered("HotKey_", n);
        CommandRecord record;
        record.Msg = ParseKeyName(GetString(section, "Key", ""));
        SplitString(GetString(section, "Cmd", ""), record.Cmd, ';');
        SplitString(GetString(section, "Obj", ""), record.Obj, ';');
        if (record.Msg.empty())
            continue;
        // Tmr carries the number of the hot key section here, not a value read from the file.
        // Since skipped entries leave gaps, the position in HotKeys would not give it.
        record.Tmr = n;
        record.Prepare(Name, ID, TransObj, false);
        HotKeys.push_back(std::move(record));
    }
}

// Every button gets a record, even an empty one, so that position tells the button: button 3 of
// the first file is at index 2. Skipping empty ones would shift those after it. Each file of the
// chain adds a full run of kQuickButtons.
void ScriptFile::LoadQuickButtons()
{
    for (int n = 1; n <= kQuickButtons; ++n) {
        const std::string section = Numbered("QuickButton_", n);
        CommandRecord record;
        record.Msg = GetString(section, "Key", "");
        SplitString(GetString(section, "Cmd", ""), record.Cmd, ';');
        SplitString(GetString(section, "Obj", ""), record.Obj, ';');
        record.Prepare(Name, ID, TransObj, false);
        QuickButtonRecords.push_back(std::move(record));
    }
}

// A set's triggers are in sections named by both numbers: trigger 5 of set 2 is "Triger2_5". A set
// without a KEY is skipped before its triggers are read.
void ScriptFile::LoadTriggerSets()
{
    for (int32_t n : sections_.UpTo("TrigerSet_", TrigerSetNum)) {
        const std::string section = Numbered("TrigerSet_", n);
        TriggerSet set;
        set.KEY = GetString(section, "KEY", "");
        set.TrigerNum = GetInt(section, "TrigerNum", 0);
        if (set.KEY.empty())
            continue;
        // Kept because skipped sets make the index differ: with sets 1 and 3 loaded, the one at
        // index 1 has Number 3.
        set.Number = n;
        const std::string triggers = "Triger" + std::to_string(n) + "_";
        for (int32_t m : sections_.UpTo(triggers, set.TrigerNum)) {
            CommandRecord record;
            if (ReadCommandRecord(triggers + std::to_string(m), record) &&
                !record.Msg.empty())
                set.Triggers.push_back(std::move(record));
        }
        // Prepare needs the triggers already in the set, as the compiled state of each is reported
        // just below.
        set.Prepare(Name, ID, TransObj, true);
        ReportIfBad(set.Compiled, set.KEY, "[" + section + "]");
        for (const CommandRecord& t : set.Triggers)
            ReportIfBad(t.Compiled, t.Msg, "[" + t.Section + "]");
        TriggerSets.push_back(std::move(set));
    }
}

// The common loop of the numbered lists. It hands each key with its value to take, which may get
// an empty value and has to decide about it. Without the section take is not called.
void ScriptFile::ForEachEntry(const char* section, const char* countKey, const char* entryPrefix,
                              const std::function<void(std::string key, std::string value)>& take)
{
    IniSection* found = Reader->FindSection(section);
    if (!found)
        return;
    const int32_t count = countKey ? DecimalText::ToInt32(Reader->GetKeyInSection(found, countKey)) : WupinNum;
    // Compared as text; two char pointers would be compared by address. The delay is a key of the
    // same section, 1000 when absent or empty. Without a precmd section PreCmdDelay keeps the
    // value it had.
    if (std::string_view(section) == "precmd") {
        const std::string delay = Reader->GetKeyInSection(found, "precmd_delay");
        PreCmdDelay = delay.empty() ? 1000 : DecimalText::ToInt32(delay);
    }
    for (int32_t i : NumberedNames::OfKeys(*found).UpTo(entryPrefix, count)) {
        std::string key = Numbered(entryPrefix, i);
        std::string value = Reader->GetKeyInSection(found, key);
        take(std::move(key), std::move(value));
    }
}

// Empty entries are dropped, so a position in the list does not tell the number in the file.
void ScriptFile::LoadList(const char* section, const char* countKey, const char* entryPrefix,
                          std::vector<std::string>& list)
{
    ForEachEntry(section, countKey, entryPrefix, [&](std::string, std::string value) {
        if (!value.empty())
            list.push_back(PatternText(std::move(value)));
    });
}

void ScriptFile::LoadSeek()
{
    ForEachEntry("Seek", "Seek_Num", "Seek_", [&](std::string key, std::string pattern) {
        // The commands of an entry stand beside it under its own key with "cmd" added: "Seek_3"
        // has "Seek_3cmd". The section is known to exist, since ForEachEntry found it to get here.
        const std::string commands = Reader->GetKeyInSection(Reader->FindSection("Seek"), key + "cmd");
        if (pattern.empty())
            return;
        CapturePattern capture(pattern);
        if (!commands.empty())
            capture.SetCommands(commands);
        capture.Compile(Name, ID, TransObj);
        ReportIfBad(capture.Compiled, capture.Pattern, "[Seek] " + key);
        SeekPatterns.push_back(std::move(capture));
    });
}

// Stored as written in the file: no names are filled in, and PrepareAgain leaves this list alone
// too.
void ScriptFile::LoadKiller()
{
    ForEachEntry("killer", "killer_NUM", "killer_", [&](std::string, std::string value) {
        if (!value.empty())
            killer.push_back(std::move(value));
    });
}

void ScriptFile::LoadPreCmd()
{
    ForEachEntry("precmd", "precmd_NUM", "precmd_", [&](std::string, std::string value) {
        if (value.empty())
            return;
        // Unlike the entries that go through PatternText, these are given TransObj as well.
        SubstitutePlaceholders(value, Name, ID, TransObj, false, false);
        precmd.push_back(std::move(value));
    });
}

void ScriptFile::LoadFilter()
{
    ForEachEntry("Filter", "Filter_Num", "Filter_", [&](std::string key, std::string value) {
        if (value.empty())
            return;
        // The names are filled into the text first; Compile is then given the same values together
        // with TransObj.
        FilterPattern filter(PatternText(std::move(value)));
        filter.Compile(Name, ID, TransObj);
        ReportIfBad(filter.Compiled, filter.Pattern, "[Filter] " + key);
        Filters.push_back(std::move(filter));
    });
}

// Applies the current Name, ID and TransObj to everything loaded without reading the files again.
// Patterns that fail to compile here are not reported. A new list that uses these names has to be
// added here as well as in LoadOne.
void ScriptFile::PrepareAgain()
{
    for (CommandRecord& r : SharedTriggers)
        r.Prepare(Name, ID, TransObj, false);
    for (CommandRecord& r : CircleEntries)
        r.Prepare(Name, ID, TransObj, false);
    for (TriggerSet& set : TriggerSets)
        set.Prepare(Name, ID, TransObj, false);
    for (auto* records : {&HotKeys, &QuickButtonRecords})
        for (CommandRecord& r : *records)
            r.Prepare(Name, ID, TransObj, false);
    // Works in place on text that was already filled in at load, not on the text of the file, so
    // it can only fill placeholders an entry still holds. withTie decides whether TransObj is
    // handed over, as for Nosell and precmd.
    auto plain = [this](std::vector<std::string>& list, bool withTie) {
        for (std::string& entry : list)
            SubstitutePlaceholders(entry, Name, ID, withTie ? TransObj : std::string(), false, false);
    };
    for (auto* list : {&Enemys, &Fight_Room, &Follow, &Wupin})
        plain(*list, false);
    plain(Nosell, true);
    plain(Goods, false);
    for (CapturePattern& c : SeekPatterns)
        c.Compile(Name, ID, TransObj);
    plain(Notar, false);
    plain(precmd, true);
    for (FilterPattern& f : Filters)
        f.Compile(Name, ID, TransObj);
}

}  // namespace pellor
