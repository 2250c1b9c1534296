#pragma once
// Asks for an amount: OK with the number, "all", or cancel.
#include <QDialog>

class QLineEdit;

namespace kestrin {

class AmountDlg : public QDialog {
public:
    static constexpr int kAll = 1057;
    explicit AmountDlg(QWidget* parent = nullptr);
    int amount = 0;
    QLineEdit* Edit() const { return edit_; }
    void OnOK();

private:
    QLineEdit* edit_;
};

}  // namespace kestrin
