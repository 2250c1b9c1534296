/*
 * Offers four window modes, writes the chosen one into the settings bytes of the config file and
 * then asks whether to end the program. ChooseMode keeps mode_ and the radio marks in step, both
 * at the start and on each click. OnOK writes before it asks, so a Cancel there leaves the new
 * mode in the file while the dialog stays open and the running display is not changed.
 */
#include "kestrin/social/qt/ScreenSetDlg.h"

#include "kestrin/social/qt/DialogText.h"
#include "kestrin/state/DisplaySettings.h"
#include "kestrin/state/DisplayState.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cstdio>

namespace kestrin {

ScreenSetDlg::ScreenSetDlg(DisplayState& display, std::string configPath, Ask ask, QWidget* parent)
    : QDialog(parent), display_(display), configPath_(std::move(configPath)), ask_(std::move(ask))
{
    setWindowTitle(DialogText::Q("《Duskvale》"));
    setFont(DialogText::Font());
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(DialogText::Q("窗口大小"), this);
    auto* column = new QVBoxLayout(group);
    const char* labels[4] = {"800 * 640", "1024 * 768", "1099 * 900", "自由拉伸"};
    for (int m = 0; m < 4; ++m) {
        radios_[m] = new QRadioButton(DialogText::Q(labels[m]), group);
        // Exclusion is done by ChooseMode instead. A click on the marked button first clears it,
        // and ChooseMode then marks it again, so one stays chosen.
        radios_[m]->setAutoExclusive(false);
        column->addWidget(radios_[m]);
        connect(radios_[m], &QRadioButton::clicked, this, [this, m] { ChooseMode(m); });
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { OnOK(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    ChooseMode(display_.displayMode);
}

void ScreenSetDlg::ChooseMode(int mode)
{
    // Values outside 0 to 3 go to the nearest end: -1 becomes 0 and 7 becomes 3. OnOK relies on
    // this range when it narrows mode_ to one byte.
    mode_ = mode < 0 ? 0 : mode > 3 ? 3 : mode;
    for (int m = 0; m < 4; ++m)
        radios_[m]->setChecked(m == mode_);
}

void ScreenSetDlg::OnOK()
{
    // Starts from the current state so that the other settings in the four bytes keep their
    // values.
    DisplaySettings settings = DisplaySettings::FromState(display_);
    settings.mode = static_cast<uint8_t>(mode_);
    uint8_t bytes[4];
    settings.ToBytes(bytes);
    // Written in place; a missing file stays missing.
    if (std::FILE* f = std::fopen(configPath_.c_str(), "r+b")) {
        if (std::fseek(f, kSettingsOffset, SEEK_SET) == 0)
            std::fwrite(bytes, 1, sizeof bytes, f);
        std::fclose(f);
    }
    if (!ask_("下次启动本程序时才有效！\n\n你现在就关闭本程序吗？"))
        return;
    display_.ApplyDisplayMode(mode_);
    accept();
}

}  // namespace kestrin
