#pragma once
// One script and the scripts it chains to through sharescript, read into one
// model: triggers, trigger sets, loop entries, hot keys, quick buttons, the
// named lists, captures, filters and pre-commands. The placeholders and the
// named lists are the ones the command language reads and edits.
#include "pellor/patterns/CapturePattern.h"
#include "pellor/patterns/CommandRecord.h"
#include "pellor/patterns/FilterPattern.h"
#include "pellor/patterns/IniReader.h"
#include "pellor/patterns/NumberedNames.h"
#include "pellor/patterns/TriggerSet.h"
#include "pellor/automation/expression/ScriptLists.h"
#include "pellor/automation/route/RouteStepList.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pellor {

class ScriptFile : public ScriptLists {
public:
    static constexpr int kQuickButtons = 12;

    virtual ~ScriptFile() = default;

    std::vector<std::string> LoadedPaths;
    int32_t TrigerSetNum = 0;
    int32_t TrigerShareNum = 0;
    int32_t HotKeyNum = 0;
    int32_t CircleNum = 0;
    int32_t ClsTime = 0;
    int32_t WupinNum = 0;
    std::vector<CommandRecord> SharedTriggers;
    std::vector<CommandRecord> CircleEntries;
    std::vector<TriggerSet> TriggerSets;
    RouteStepList RouteSteps;
    std::vector<CommandRecord> HotKeys;
    std::vector<CommandRecord> QuickButtonRecords;
    std::vector<std::string> killer, precmd;
    int32_t PreCmdDelay = 0;
    std::vector<CapturePattern> SeekPatterns;
    std::vector<FilterPattern> Filters;

    // Each pattern that does not compile, with the section and key it came
    // from, is reported here while loading; the script still loads.
    std::function<void(const std::string& where, const std::string& pattern)> BadPattern;

    void SetPath(std::string_view path) { Path = path; }
    const std::string& GetPath() const { return Path; }
    // False (and nothing changed) when the top script cannot be read.
    bool Load();

    std::string GetString(std::string_view section, std::string_view key, std::string_view fallback);
    int32_t GetInt(std::string_view section, std::string_view key, int32_t fallback);
    bool ReadCommandRecord(std::string_view section, CommandRecord& record);

    // Placeholders into every record, list, capture and filter again once
    // the own character is named (patterns keep their earlier translation).
    void PrepareAgain();

    // A script path (GBK, '\' or '/') as a path of this file system.
    static std::string FileSystemPath(std::string_view path);

private:
    void Clear();
    void LoadOne();
    void LoadCircle();
    void LoadHotKeys();
    void LoadQuickButtons();
    void LoadTriggerSets();
    void LoadList(const char* section, const char* countKey, const char* entryPrefix,
                  std::vector<std::string>& list);
    // The entries 1 .. count of a list section that it holds (count: the
    // count key's value, or WupinNum without one); the key and its value each.
    void ForEachEntry(const char* section, const char* countKey, const char* entryPrefix,
                      const std::function<void(std::string key, std::string value)>& take);
    void LoadSeek();
    void LoadKiller();
    void LoadPreCmd();
    void LoadFilter();
    void ReportIfBad(const RegexHandle& compiled, const std::string& pattern, const std::string& where);
    std::string PatternText(std::string text) const;

    std::string Path;
    std::unique_ptr<IniReader> Reader;
    NumberedNames sections_; // of the file being read
};

}  // namespace pellor
