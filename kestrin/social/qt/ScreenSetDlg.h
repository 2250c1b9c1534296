#pragma once
// The window size: the chosen mode is stored in client.cfg for the next
// start, and the program may end at once.
#include <QDialog>
#include <functional>
#include <string>

class QRadioButton;

namespace kestrin {

class DisplayState;

class ScreenSetDlg : public QDialog {
public:
    static constexpr long kSettingsOffset = 184;
    // The OK / Cancel question; true for OK.
    using Ask = std::function<bool(const std::string& gbkText)>;

    ScreenSetDlg(DisplayState& display, std::string configPath, Ask ask, QWidget* parent = nullptr);

    int Mode() const { return mode_; }
    void ChooseMode(int mode);
    // Accepted (IDOK) when the user chose to end the program.
    void OnOK();

private:
    DisplayState& display_;
    std::string configPath_;
    Ask ask_;
    int mode_ = 0;
    QRadioButton* radios_[4] = {};
};

}  // namespace kestrin
