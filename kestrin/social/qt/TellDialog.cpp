/*
 * Lays out the parts common to both tell dialogs and moves text between GBK strings and Qt
 * widgets. The name and account fields are themselves the store for the partner: Name() and
 * Account() read them back, and LoadHistory uses that account to pick the rows. Derived dialogs
 * add their buttons through AddButton, and a partner has to be set before Present so that the
 * right history is loaded.
 */
#include "kestrin/social/qt/TellDialog.h"

#include "kestrin/social/qt/DialogText.h"
#include "kestrin/social/qt/WebStrip.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kestrin {
using namespace ::platform;

TellDialog::TellDialog(const TellHistory& history, const std::string& site, QWidget* parent)
    : QDialog(parent), historyFiles_(history)
{
    setWindowTitle(DialogText::Q("传音"));
    setFont(DialogText::Font());
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox("Chat Object", this);
    auto* row = new QHBoxLayout(group);
    name_ = new QLineEdit(group);
    name_->setReadOnly(true);
    name_->setObjectName("name");
    account_ = new QLineEdit(group);
    account_->setReadOnly(true);
    account_->setObjectName("account");
    row->addWidget(new QLabel("Name", group));
    row->addWidget(name_);
    row->addWidget(new QLabel("Accounts", group));
    row->addWidget(account_);
    layout->addWidget(group);
    web_ = new WebStrip(this);
    web_->setFixedHeight(90);
    layout->addWidget(web_);
    text_ = new QPlainTextEdit(this);
    text_->setObjectName("text");
    text_->setFixedHeight(110);
    layout->addWidget(text_);
    // The row starts empty; derived constructors fill it from left to right in the order of their
    // AddButton calls.
    buttons_ = new QHBoxLayout();
    layout->addLayout(buttons_);
    history_ = new QListWidget(this);
    history_->setObjectName("history");
    history_->setMinimumHeight(220);
    layout->addWidget(history_);
    setMinimumWidth(380);
    web_->Navigate(site, kPagePath);
}

// The object name also selects behaviour: the button named "record" becomes the fold switch and
// folds the history at once. Other buttons are only placed, and the caller connects them.
QPushButton* TellDialog::AddButton(const std::string& gbkText, const char* objectName)
{
    auto* b = new QPushButton(DialogText::Q(gbkText), this);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    buttons_->addWidget(b);
    if (std::string(objectName) == "record") {
        // Must be set before SetExpanded, which writes the button's label through record_.
        record_ = b;
        connect(b, &QPushButton::clicked, this, [this] { SetExpanded(!expanded_); });
        SetExpanded(false);
    }
    return b;
}

void TellDialog::SetExpanded(bool expanded)
{
    expanded_ = expanded;
    history_->setVisible(expanded);
    history_->setEnabled(expanded);
    // There is no record button until AddButton has made one, so the label is optional.
    if (record_)
        record_->setText(expanded ? "Record>>" : "Record<<");
    adjustSize();
}

void TellDialog::SetPartner(const std::string& name, const std::string& account)
{
    // The texts are cut before they are shown, so a later Account() returns the cut form, and
    // history is looked up under that.
    name_->setText(QtText::FromGbk(TextCodec::Cut(name, 63)));
    account_->setText(QtText::FromGbk(TextCodec::Cut(account, 31)));
}

std::string TellDialog::Name() const { return QtText::ToGbk(name_->text()); }
std::string TellDialog::Account() const { return QtText::ToGbk(account_->text()); }
std::string TellDialog::MessageText() const { return QtText::ToGbk(text_->toPlainText()); }
void TellDialog::SetMessageText(const std::string& text) { text_->setPlainText(QtText::FromGbk(text)); }

void TellDialog::LoadHistory()
{
    // Without this each reload would add the same rows again.
    history_->clear();
    for (const std::string& row : historyFiles_.Rows(Account()))
        history_->addItem(QtText::FromGbk(row));
}

void TellDialog::Present()
{
    showNormal();
    raise();
    LoadHistory();
}

}  // namespace kestrin
