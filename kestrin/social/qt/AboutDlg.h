#pragma once
// The about box: the credits.
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace kestrin {

class AboutDlg : public QDialog {
public:
    explicit AboutDlg(QWidget* parent = nullptr);
    static std::vector<std::string> Rows();
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

}  // namespace kestrin
