/*
 * Declares message boxes whose parent can be set or changed later; the parent applies to ordinary
 * boxes and questions.
 */
#pragma once
#include "platform/ui/MessageBoxes.h"

class QWidget;

namespace platform {

// Modal Qt message boxes over an optional parent window.
class QtMessageBoxes : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
    void SetParent(QWidget* parent) { parent_ = parent; }
    void Show(const std::string& text, const std::string& caption) override;
    void ShowTopmost(const std::string& text, const std::string& caption) override;
    bool Confirm(const std::string& text, const std::string& caption) override;

private:
    // Not owned; may be null, and must stay valid while boxes use it.
    QWidget* parent_;
};

}  // namespace platform
