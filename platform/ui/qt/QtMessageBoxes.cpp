#include "platform/ui/qt/QtMessageBoxes.h"

#include "platform/text/qt/QtText.h"

#include <QMessageBox>

namespace platform {

namespace {

// Box texts come from servers, files and other copies as often as from the
// program: always plain text, so markup in them is shown, never obeyed (a
// rich-text box would load the images it names from local files).
QMessageBox::StandardButton Ask(QWidget* parent, QMessageBox::Icon icon, const std::string& caption,
                                const std::string& text, QMessageBox::StandardButtons buttons,
                                bool topmost = false)
{
    QMessageBox box(icon, QtText::FromGbk(caption), QtText::FromGbk(text), buttons, parent);
    box.setTextFormat(Qt::PlainText);
    if (topmost)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void QtMessageBoxes::Show(const std::string& text, const std::string& caption)
{
    Ask(parent_, QMessageBox::Information, caption, text, QMessageBox::Ok);
}

void QtMessageBoxes::ShowTopmost(const std::string& text, const std::string& caption)
{
    // No parent: the box stands on its own, even over a hidden or minimised window.
    Ask(nullptr, QMessageBox::Information, caption, text, QMessageBox::Ok, true);
}

bool QtMessageBoxes::Confirm(const std::string& text, const std::string& caption)
{
    return Ask(parent_, QMessageBox::Question, caption, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

}  // namespace platform
