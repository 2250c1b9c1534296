/*
 * Keeps one script record as a button's caption and commands. A click builds a list from it for
 * the engine, then reports to Pressed, which happens even when no engine is set.
 */
#include "pellor/console/QuickButton.h"

#include "pellor/patterns/CommandList.h"
#include "pellor/automation/engine/AutomationEngine.h"
#include "platform/text/qt/QtText.h"

namespace pellor {
using namespace ::platform;

QuickButton::QuickButton(QWidget* parent) : QPushButton(parent)
{
    QObject::connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

void QuickButton::SetRecord(const CommandRecord& record)
{
    Command = record;
    setText(QtText::FromGbk(Command.Msg));
}

// The object name holds the id in decimal; a name that is not a number gives 0.
int QuickButton::ControlId() const { return objectName().toInt(); }

void QuickButton::OnClicked()
{
    // Id 0: a newer trigger does not cut the button's list short.
    if (Engine)
        Engine->RunCommandList(CommandList(Command), 0);
    if (Pressed)
        Pressed(ControlId());
}

}  // namespace pellor
