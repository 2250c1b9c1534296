#pragma once
// The small modal prompt for a value: one edit line, 确定, 全部 (the whole
// amount) and 取消.
#include <QDialog>

#include <cstdint>
#include <string>

class QLineEdit;
class QPushButton;

namespace pellor {

class InputDlg : public QDialog {
public:
    static constexpr int kOk = 1;
    static constexpr int kCancel = 2;
    static constexpr int kAll = 1017;
    static constexpr int kEdit = 1025;

    explicit InputDlg(QWidget* parent = nullptr);
    ~InputDlg() override;

    void SetCaptionAndMode(const std::string& mode, const std::string& caption);
    bool OnInitDialog();
    void OnOK();
    void OnAll();

    // 0 cancelled (or not ended yet), 1 确定, 2 全部.
    int32_t Result = 0;
    std::string InputText;
    std::string Caption = "输入";
    std::string Mode;

    QLineEdit* Edit = nullptr;
    QPushButton* OkButton = nullptr;
    QPushButton* AllButton = nullptr;
    QPushButton* CancelButton = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void EndWith(int32_t result);
};

}  // namespace pellor
