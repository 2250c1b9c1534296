/*
 * Runs a script inside the console window and gives it two triggers, hot keys and quick buttons,
 * which both end in RunCommandList. Loading goes in a fixed order: release the keys, load, hand
 * out the button records, register the keys. The window holds pointers back to this engine in its
 * hook and its buttons, so the destructor has to take them back.
 */
#include "pellor/console/ConsoleEngine.h"

#include "pellor/console/QuickButton.h"
#include "pellor/patterns/CommandList.h"
#include "pellor/core/stream/LoginProfile.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/HotKeySet.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

namespace pellor {
using namespace ::platform;

ConsoleEngine::ConsoleEngine(ConsoleDlg& dialog)
    : ConsoleEngineParts(dialog), AutomationEngine(PartHost, PartClock), Dlg(dialog)
{
    // The lambda holds this, which is why the destructor clears the hook. Buttons are refilled
    // only when NameScript returns true and the profile has a script path.
    Dlg.NameScriptHook = [this](const std::string& name, const std::string& id) {
        if (NameScript(name, id) && Dlg.Profile && !Dlg.Profile->ScriptPath.empty())
            GiveQuickButtons();
    };
}

ConsoleEngine::~ConsoleEngine()
{
    HotKeys.reset();
    Dlg.NameScriptHook = nullptr;
    // A button without an engine can still be clicked: it skips its command list.
    for (QPushButton* b : Dlg.QuickButtons)
        if (auto* button = dynamic_cast<QuickButton*>(b))
            button->Engine = nullptr;
}

bool ConsoleEngine::LoadScript(const std::string& path, const std::string& name, const std::string& id)
{
    // Releasing walks Script.HotKeys, so it has to run before the load touches the script.
    ReleaseHotKeys();
    const bool loaded = AutomationEngine::LoadScript(path, name, id);
    if (loaded) {
        GiveQuickButtons();
        if (HotKeysEnabled)
            RegisterHotKeys();
    }
    return loaded;
}

void ConsoleEngine::GiveQuickButtons()
{
    const auto& records = Script.QuickButtonRecords;
    for (std::size_t i = 0; i < Dlg.QuickButtons.size(); ++i) {
        auto* button = dynamic_cast<QuickButton*>(Dlg.QuickButtons[i]);
        // A skipped slot still uses up its index, so record i belongs to slot i whatever the other
        // slots hold.
        if (!button)
            continue;
        button->Engine = this;
        // Slots past the last record get a default one, replacing what an earlier script left:
        // with 5 records, slots 0 to 4 take them and slot 5 onward is reset.
        button->SetRecord(i < records.size() ? records[i] : CommandRecord());
    }
}

void ConsoleEngine::RegisterHotKeys()
{
    if (!HotKeys)
        HotKeys = std::make_unique<HotKeySet>(&Dlg, [this](int id) { OnHotKey(id); });
    for (const CommandRecord& record : Script.HotKeys) {
        // Tmr is the id the key reports back and Msg its key number as decimal text: "112"
        // registers 112, and text that does not start with a number gives 0.
        if (HotKeys->Register(record.Tmr, std::atoi(record.Msg.c_str())))
            continue;
        char text[256];
        std::snprintf(text, sizeof text, "注册热键%ld失败。按键为%s。", long(record.Tmr), record.Msg.c_str());
        Dlg.Messages().Show(text, QtText::ToGbk(QCoreApplication::applicationName()));
    }
}

std::vector<std::string> ConsoleEngine::ScriptFiles() const
{
    std::vector<std::string> files;
    for (const std::string& path : Script.LoadedPaths)
        if (!path.empty())
            files.push_back(ScriptFile::FileSystemPath(path));
    return files;
}

void ConsoleEngine::ReleaseHotKeys()
{
    if (!HotKeys)
        return;
    for (const CommandRecord& record : Script.HotKeys)
        HotKeys->Unregister(record.Tmr);
}

void ConsoleEngine::OnHotKey(int id)
{
    for (const CommandRecord& record : Script.HotKeys)
        if (record.Tmr == id) {
            // OnHotKey matches on Tmr as the key's id, so the script's record must keep it; only
            // the copy gets the 1.
            CommandRecord copy = record;
            copy.Tmr = 1;
            RunCommandList(CommandList(copy), 0);
            return;
        }
}

ConsoleDlg::EngineFactory ConsoleEngine::Factory()
{
    return [](ConsoleDlg& dialog) -> std::unique_ptr<ConsoleAutomation> { return std::make_unique<ConsoleEngine>(dialog); };
}

}  // namespace pellor
