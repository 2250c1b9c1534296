/*
 * Shows a digits-only input line above three buttons and ends with one of three results: accepted
 * with amount filled in, kAll, or rejected. On the last two, amount keeps the value it had.
 */
#include "kestrin/shell/AmountDlg.h"

#include "platform/text/DecimalText.h"
#include "platform/text/qt/QtText.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace kestrin {
using namespace ::platform;

AmountDlg::AmountDlg(QWidget* parent) : QDialog(parent), edit_(new QLineEdit(this))
{
    setWindowTitle(QtText::FromGbk("输入数量"));
    edit_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edit_));
    auto* ok = new QPushButton("ok", this);
    auto* all = new QPushButton("all", this);
    auto* cancel = new QPushButton("cancel", this);
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(all);
    buttons->addWidget(cancel);
    auto* box = new QVBoxLayout(this);
    box->addWidget(edit_);
    box->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    // The button's meaning travels as the dialog's result code, which differs from Accepted (1)
    // and Rejected (0).
    connect(all, &QPushButton::clicked, this, [this] { done(kAll); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void AmountDlg::OnOK()
{
    // Stored before accept, so whoever reacts to the dialog's end finds the number.
    amount = DecimalText::ToInt32(QtText::ToGbk(edit_->text()));
    accept();
}

}  // namespace kestrin
