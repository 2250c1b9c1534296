/*
 * Turns GBK text into Qt strings and builds a plain list dialog from them; the caption, the rows
 * and the font family name all pass through the GBK conversion.
 */
#include "kestrin/social/qt/DialogText.h"

#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

namespace kestrin {
using namespace ::platform;

QString DialogText::Q(std::string_view gbk) { return QtText::FromGbk(gbk); }

QFont DialogText::Font(int pointSize) { return CjkFonts::ForFamily(Q("宋体"), pointSize); }

QListWidget* DialogText::ListDialog(QDialog* dialog, const std::string& caption, const std::vector<std::string>& rows)
{
    dialog->setWindowTitle(Q(caption));
    dialog->setFont(Font());
    // The layout, list and button box get the dialog as parent, so Qt deletes them with it and the
    // returned list pointer owns nothing.
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QListWidget(dialog);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    for (const std::string& row : rows)
        list->addItem(QtText::FromGbk(row));
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    layout->addWidget(buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return list;
}

}  // namespace kestrin
