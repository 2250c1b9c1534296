#pragma once
// One of the console's twelve quick buttons: its caption and command list
// come from the script, and a click runs the list on the UI thread.
#include "pellor/patterns/CommandRecord.h"

#include <QPushButton>

#include <functional>

namespace pellor {

class AutomationEngine;

class QuickButton : public QPushButton {
public:
    explicit QuickButton(QWidget* parent = nullptr);

    AutomationEngine* Engine = nullptr;
    CommandRecord Command;
    // Tells the console that the button was pressed (its control id), so a
    // leading copy can press the same button of its followers.
    std::function<void(int controlId)> Pressed;

    void SetRecord(const CommandRecord& record);
    void OnClicked();
    int ControlId() const;
};

}  // namespace pellor
