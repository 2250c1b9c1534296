/*
 * Asks for one text value and reports how the prompt ended. 确定 and 全部 both go through EndWith,
 * which stores the code and the text and then closes; 取消 only rejects, so a fresh dialog keeps
 * Result 0 and an empty InputText. SetCaptionAndMode only stores its values, and showing the
 * dialog applies them, so call it first.
 */
#include "pellor/console/InputDlg.h"

#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/CjkFonts.h"

#include <QFontMetrics>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace pellor {
using namespace ::platform;

namespace {

// The dialog's layout in dialog units: a quarter of the font's average
// character width across, an eighth of its height down.
struct Units {
    int x, y;
    QRect Map(int left, int top, int width, int height) const
    {
        // Multiplying before dividing keeps the fraction: with x at 6, a width of 143 gives 858 /
        // 4 = 214, while 6 / 4 first would give 1 and a width of 143.
        return QRect(left * x / 4, top * y / 8, width * x / 4, height * y / 8);
    }
};

} // namespace

InputDlg::InputDlg(QWidget* parent) : QDialog(parent)
{
    // The font comes first, since every size below is measured from it.
    setFont(CjkFonts::ForFamily(QStringLiteral("宋体"), 9));
    const QFontMetrics metrics(font());
    const Units u{metrics.averageCharWidth(), metrics.height()};
    setFixedSize(u.Map(0, 0, 143, 47).size());

    Edit = new QLineEdit(this);
    Edit->setObjectName(QString::number(kEdit));
    Edit->setGeometry(u.Map(7, 7, 129, 15));
    auto button = [&](int id, const char* text, QRect place) {
        auto* b = new QPushButton(QtText::FromGbk(text), this);
        b->setObjectName(QString::number(id));
        b->setGeometry(place);
        // An auto-default button would take Enter when it gets the focus; with that off, Enter
        // stays with 确定, the default set below.
        b->setAutoDefault(false);
        return b;
    };
    OkButton = button(kOk, "确定", u.Map(7, 26, 36, 14));
    AllButton = button(kAll, "全部", u.Map(49, 26, 36, 14));
    CancelButton = button(kCancel, "取消", u.Map(93, 26, 43, 14));
    OkButton->setDefault(true);
    QObject::connect(OkButton, &QPushButton::clicked, this, [this] { OnOK(); });
    QObject::connect(AllButton, &QPushButton::clicked, this, [this] { OnAll(); });
    QObject::connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    setWindowTitle(QtText::FromGbk(Caption));
}

InputDlg::~InputDlg() = default;

void InputDlg::SetCaptionAndMode(const std::string& mode, const std::string& caption)
{
    Caption = caption;
    Mode = mode;
}

bool InputDlg::OnInitDialog()
{
    setWindowTitle(QtText::FromGbk(Caption));
    // Mode "$2" hides 全部; any other mode, the empty one included, shows it.
    AllButton->setVisible(Mode != "$2");
    return true;
}

void InputDlg::OnOK()
{
    EndWith(1);
}

void InputDlg::OnAll()
{
    EndWith(2);
}

void InputDlg::EndWith(int32_t result)
{
    // Both fields are set before accept(), which ends the dialog and lets the caller read them.
    Result = result;
    InputText = QtText::ToGbk(Edit->text());
    accept();
}

void InputDlg::showEvent(QShowEvent* event)
{
    OnInitDialog();
    QDialog::showEvent(event);
    Edit->setFocus();
}

}  // namespace pellor
