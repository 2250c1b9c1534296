#include "platform/ui/qt/QtMessageBoxes.h"

#include "platform/text/qt/QtText.h"

#include <QMessageBox>

void QtMessageBoxes::Show(const std::string& text, const std::string& caption)
{
    QMessageBox::information(parent_, QtText::FromGbk(caption), QtText::FromGbk(text), QMessageBox::Ok);
}

void QtMessageBoxes::ShowTopmost(const std::string& text, const std::string& caption)
{
    // No parent: the box stands on its own, even over a hidden or minimised window.
    QMessageBox box(QMessageBox::Information, QtText::FromGbk(caption), QtText::FromGbk(text), QMessageBox::Ok);
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

bool QtMessageBoxes::Confirm(const std::string& text, const std::string& caption)
{
    return QMessageBox::question(parent_, QtText::FromGbk(caption), QtText::FromGbk(text),
                                 QMessageBox::Ok | QMessageBox::Cancel)
           == QMessageBox::Ok;
}
