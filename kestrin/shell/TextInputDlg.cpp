/*
 * Builds a prompt from a line edit and a default button; a click stores the typed text as GBK
 * before accepting, so closing the dialog otherwise leaves text unchanged.
 */
#include "kestrin/shell/TextInputDlg.h"

#include "platform/text/qt/QtText.h"

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {
using namespace ::platform;

TextInputDlg::TextInputDlg(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this))
{
    setWindowTitle(QtText::FromGbk("输入文字"));
    auto* ok = new QPushButton(QtText::FromGbk("确定"), this);
    ok->setDefault(true);
    auto* box = new QVBoxLayout(this);
    box->addWidget(edit_);
    box->addWidget(ok);
    connect(ok, &QPushButton::clicked, this, [this] {
        text = QtText::ToGbk(edit_->text());
        accept();
    });
}

}  // namespace kestrin
