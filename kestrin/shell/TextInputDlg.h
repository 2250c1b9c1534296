#pragma once
// Asks for one line of text.
#include <QDialog>

#include <string>

class QLineEdit;

namespace kestrin {

class TextInputDlg : public QDialog {
public:
    explicit TextInputDlg(QWidget* parent = nullptr);
    std::string text; // GBK
    QLineEdit* Edit() const { return edit_; }

private:
    QLineEdit* edit_;
};

}  // namespace kestrin
