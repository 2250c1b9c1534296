/*
 * Joins the automation engine to one console window. The window's naming hook and a successful
 * script load both end in GiveQuickButtons, which hands the script's records to the quick buttons.
 * Those buttons and the hook point back at this object, so the destructor undoes both.
 */
#include "pellor/core/console/ConsoleEngine.h"

#include "pellor/core/console/QuickButton.h"
#include "pellor/core/stream/LoginProfile.h"

ConsoleEngine::ConsoleEngine(ConsoleDlg& dialog)
    : ConsoleEngineParts(dialog), AutomationEngine(PartHost, PartClock), Dlg(dialog)
{
    Dlg.NameScriptHook = [this](const std::string& name, const std::string& id) {
        if (NameScript(name, id) && Dlg.Profile && !Dlg.Profile->ScriptPath.empty())
            GiveQuickButtons();
    };
}

ConsoleEngine::~ConsoleEngine()
{
    // The hook captures this, so it must not outlive the engine.
    Dlg.NameScriptHook = nullptr;
    for (QPushButton* b : Dlg.QuickButtons)
        if (auto* button = dynamic_cast<QuickButton*>(b))
            button->Engine = nullptr;
}

bool ConsoleEngine::LoadScript(const std::string& path, const std::string& name, const std::string& id)
{
    const bool loaded = AutomationEngine::LoadScript(path, name, id);
    if (loaded)
        GiveQuickButtons();
    return loaded;
}

void ConsoleEngine::GiveQuickButtons()
{
    const auto& records = Script.QuickButtonRecords;
    for (std::size_t i = 0; i < Dlg.QuickButtons.size(); ++i) {
        auto* button = dynamic_cast<QuickButton*>(Dlg.QuickButtons[i]);
        if (!button)
            continue;
        button->Engine = this;
        // Buttons past the last record get an empty one, so nothing of an earlier script stays on
        // them.
        button->SetRecord(i < records.size() ? records[i] : CommandRecord());
    }
}

ConsoleDlg::EngineFactory ConsoleEngine::Factory()
{
    return [](ConsoleDlg& dialog) -> std::unique_ptr<ConsoleAutomation> { return std::make_unique<ConsoleEngine>(dialog); };
}
