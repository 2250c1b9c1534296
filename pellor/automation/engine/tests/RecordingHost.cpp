/*
 * Answers the engine from fields a test fills in beforehand and turns its actions into tagged text
 * such as "send:" or "var:", which the test reads back by tag. Two locks divide the work: ui_
 * orders the calls made as the UI thread and guards the shutdown flag, while logMutex_ covers the
 * log alone, so adding an entry does not need the UI lock.
 */
#include "pellor/automation/engine/tests/RecordingHost.h"

#include "pellor/core/model/RegexPatternMatcher.h"

namespace pellor {

RecordingHost::RecordingHost() : Side(RegexPatternMatcher::Shared()) {}

void RecordingHost::Add(std::string entry)
{
    std::lock_guard lock(logMutex_);
    log_.push_back(std::move(entry));
}

std::vector<std::string> RecordingHost::Log()
{
    std::lock_guard lock(logMutex_);
    return log_;
}

// Filters a copy taken by Log(), so the log lock is not held meanwhile. With "var:", the entry
// "var:n=12" comes back as "n=12"; an empty prefix returns the whole log.
std::vector<std::string> RecordingHost::Entries(const std::string& prefix)
{
    std::vector<std::string> out;
    for (const std::string& e : Log())
        if (e.compare(0, prefix.size(), prefix) == 0)
            out.push_back(e.substr(prefix.size()));
    return out;
}

void RecordingHost::ClearLog()
{
    std::lock_guard lock(logMutex_);
    log_.clear();
}

bool RecordingHost::CallOnUi(const std::function<void()>& call)
{
    // The mutex is recursive, so a call may come back here on the same thread. Shutdown sets its
    // flag under this lock: once it returns, later calls are refused with false.
    std::lock_guard lock(ui_);
    if (shutdown_)
        return false;
    call();
    return true;
}

int RecordingHost::RunCommand(const std::string& command, int delayMs)
{
    const std::string prefix = "seekcmd";
    const bool seek = command.compare(0, prefix.size(), prefix) == 0;
    return ExecuteCommand(seek ? command.substr(prefix.size()) : command, delayMs);
}

int RecordingHost::ExecuteCommand(const std::string& command, int delayMs)
{
    Add("run:" + command + "@" + std::to_string(delayMs));
    // Checked after logging, so a refused command still shows in the log, and before Interpret,
    // which never sees it.
    if (FailingCommands.count(command))
        return 0;
    return Interpret ? Interpret(command, delayMs) : 1;
}

void RecordingHost::Print(const std::string& text, bool raw)
{
    Add((raw ? "raw:" : "print:") + text);
}

void RecordingHost::SendLine(const std::string& line)
{
    Add("send:" + line);
    // Logged first, so whatever the reply handler logs follows the line that caused it.
    if (OnSend)
        OnSend(line);
}

void RecordingHost::Carry(int64_t id, const std::string& name, int64_t amount)
{
    GameObject item;
    item.Id = id;
    item.Name = name;
    item.Amount = amount;
    PlayerState.Objects.push_back(item);
}

bool RecordingHost::SetTarget(const std::string& objText)
{
    Add("target:" + objText);
    return !MissingTargets.count(objText);
}

void RecordingHost::SelectTargetById(int64_t id)
{
    Target = id;
    Add("select:" + std::to_string(id));
}

bool RecordingHost::FollowerInScene(const std::string& pattern) { return Present.count(pattern) > 0; }

void RecordingHost::AddExperience(int64_t amount)
{
    Experience += amount;
    Add("exp:" + std::to_string(amount));
}

std::string RecordingHost::ExpandVariables(const std::string& text, bool fromPattern, bool* complete)
{
    // "[name]" is the variable's value; other text stays.
    std::string out;
    // For "a[v]b" the bracket at 1 closes at 3, the name is "v" and the scan resumes at 4, so an
    // inserted value is not expanded again. A "[" that never closes is copied as text, and an
    // unknown name becomes empty.
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t close = text[i] == '[' ? text.find(']', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i++];
            continue;
        }
        const std::string name = text.substr(i + 1, close - i - 1);
        if (Unbounded.count(name) != 0) {
            // Only ever cleared here, so the caller sets it to true beforehand, or passes null.
            if (complete)
                *complete = false;
            out += text.substr(i, close + 1 - i);
        } else {
            auto found = Variables.find(name);
            out += found == Variables.end() ? std::string() : found->second;
        }
        i = close + 1;
    }
    return out;
}

void RecordingHost::SetVariable(const std::string& name, const std::string& value)
{
    Variables[name] = value;
    Add("var:" + name + "=" + value);
}

void RecordingHost::LoopStateChanged(bool on) { Add(on ? "loop:on" : "loop:off"); }

void RecordingHost::ShowMessage(const std::string& text) { Add("box:" + text); }

}  // namespace pellor
