/*
 * Builds the registration form, checks its fields locally and hands one formatted line to a
 * RegisterClient. Both public constructors run the private one, which builds the widgets; they
 * differ only in who owns the client. OnRegister compares the typed answer with expected_, which
 * NewQuestion sets together with the visible question, then runs the field checks and calls
 * SendRegister if none fails. The reply comes back through a callback that ends in the static
 * ShowReply, so nothing on that path touches the form.
 */
#include "kestrin/social/qt/RegisterDlg.h"

#include "kestrin/social/qt/DialogText.h"
#include "kestrin/social/RegisterChecks.h"
#include "platform/text/DecimalText.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <chrono>
#include <cstdio>

namespace kestrin {
using namespace ::platform;

namespace {

// Offers 11 to 30 and starts at 21, so four untouched boxes add up to 4 * 21 = 84, just the sum
// that the hint in the form allows. The object name lets the box be found by name among the
// dialog's children.
QComboBox* AttributeBox(QWidget* parent, const char* name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    for (int v = 11; v <= 30; ++v)
        box->addItem(QString::number(v));
    // The box is not editable, so this selects an existing item and has to follow the loop that
    // adds them.
    box->setCurrentText("21");
    return box;
}

QLabel* Hint(const char* gbk, QWidget* parent)
{
    auto* label = new QLabel(DialogText::Q(gbk), parent);
    label->setStyleSheet("color: #806040");
    return label;
}

} // namespace

// Without a link from outside the dialog makes its own. The shared constructor runs first with a
// null link, so client_ is null until this body ends, and the poster is made before the client
// that refers to it.
RegisterDlg::RegisterDlg(std::string host, int port, std::string serverName, MessageBoxes& boxes, QWidget* parent,
                         int limitMs)
    : RegisterDlg(Common{}, std::move(host), port, std::move(serverName), boxes, nullptr, parent)
{
    ownPoster_ = std::make_unique<QtUiPoster>(this);
    ownClient_ = std::make_unique<RegisterClient>(*ownPoster_, limitMs);
    client_ = ownClient_.get();
}

RegisterDlg::RegisterDlg(std::string host, int port, std::string serverName, MessageBoxes& boxes, RegisterClient& link,
                         QWidget* parent)
    : RegisterDlg(Common{}, std::move(host), port, std::move(serverName), boxes, &link, parent)
{
}

// The empty Common tag keeps this overload apart from the public ones. The link may still be null
// here, so nothing in this body may use client_.
RegisterDlg::RegisterDlg(Common, std::string host, int port, std::string serverName, MessageBoxes& boxes,
                         RegisterClient* link, QWidget* parent)
    : QDialog(parent),
      host_(std::move(host)),
      port_(port),
      serverName_(std::move(serverName)),
      boxes_(boxes),
      random_(static_cast<unsigned>(std::chrono::system_clock::now().time_since_epoch().count())),
      client_(link)
{
    setFont(DialogText::Font());
    // The server name is preferred, then the host, then a general title when both are empty.
    const std::string caption = !serverName_.empty() ? "注册 - " + serverName_
                                : !host_.empty()      ? "注册 - " + host_
                                                      : "江湖注册";
    setWindowTitle(DialogText::Q(caption));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout();
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    // Qt counts UTF-16 units here, not GBK bytes. The field only limits typing; CheckName judges
    // the GBK text on submit.
    name_->setMaxLength(8);
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setMaxLength(15);
    password_->setEchoMode(QLineEdit::Password);
    form->addRow(DialogText::Q("角色名字"), name_);
    form->addRow(QString(), Hint("只能中文，最多4个汉字", this));
    form->addRow(DialogText::Q("密码"), password_);
    form->addRow(QString(), Hint("数字和字母组成，最长15个字符", this));
    auto* genders = new QHBoxLayout();
    gender_ = new QButtonGroup(this);
    auto* male = new QRadioButton(DialogText::Q("男性"), this);
    male->setObjectName("male");
    auto* female = new QRadioButton(DialogText::Q("女性"), this);
    female->setObjectName("female");
    // These ids are more than labels: checkedId() goes into the register line as it is, and
    // OnRegister accepts only 0 and 1.
    gender_->addButton(male, 0);
    gender_->addButton(female, 1);
    male->setChecked(true);
    genders->addWidget(male);
    genders->addWidget(female);
    genders->addStretch();
    form->addRow(DialogText::Q("性别"), genders);
    layout->addLayout(form);

    auto* group = new QGroupBox(DialogText::Q("角色属性"), this);
    auto* attributes = new QFormLayout(group);
    constitution_ = AttributeBox(group, "constitution");
    agility_ = AttributeBox(group, "agility");
    strength_ = AttributeBox(group, "strength");
    wisdom_ = AttributeBox(group, "wisdom");
    attributes->addRow(DialogText::Q("体质"), constitution_);
    attributes->addRow(DialogText::Q("敏捷"), agility_);
    attributes->addRow(DialogText::Q("力量"), strength_);
    attributes->addRow(DialogText::Q("智慧"), wisdom_);
    attributes->addRow(Hint("四项属性之和不能大于84！", group));
    layout->addWidget(group);

    auto* lower = new QFormLayout();
    email_ = new QLineEdit(this);
    email_->setObjectName("email");
    lower->addRow(DialogText::Q("电子邮箱"), email_);
    question_ = new QLabel(this);
    question_->setObjectName("question");
    answer_ = new QLineEdit(this);
    answer_->setObjectName("answer");
    lower->addRow(question_, answer_);
    layout->addLayout(lower);

    auto* buttons = new QHBoxLayout();
    auto* refresh = new QPushButton(DialogText::Q("刷新问题"), this);
    refresh->setObjectName("refresh");
    auto* submit = new QPushButton(DialogText::Q("注册"), this);
    submit->setObjectName("register");
    auto* close = new QPushButton(DialogText::Q("关闭"), this);
    for (QPushButton* b : {refresh, submit, close}) {
        // Otherwise Enter in a text field would press one of these buttons, as a QDialog does with
        // its auto-default buttons.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(refresh, &QPushButton::clicked, this, [this] { NewQuestion(); });
    connect(submit, &QPushButton::clicked, this, [this] { OnRegister(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Needs question_, so it comes after the widgets are built. It also replaces the initial
    // expected_ of 0 before the user can submit.
    NewQuestion();
}

// Members are destroyed in reverse order of declaration, so the dialog's own client goes before
// the poster it refers to.
RegisterDlg::~RegisterDlg() = default;

// Draws two numbers from 0 to 19 and uses a third draw to choose between sum and difference. With
// 7 and 15, an odd draw asks 7+15 and expects 22; an even one asks 15-7 and expects 8. The text
// and expected_ must change together, or a right answer would be refused.
void RegisterDlg::NewQuestion()
{
    const int a = static_cast<int>(random_() % 20);
    const int b = static_cast<int>(random_() % 20);
    const unsigned r = random_();
    char text[64];
    if (r % 2 == 1) {
        expected_ = a + b;
        std::snprintf(text, sizeof text, "验证问题：%d+%d=?", a, b);
    } else {
        // The larger number goes first, so the expected difference is never negative and lies
        // between 0 and 19.
        const int high = std::max(a, b), low = std::min(a, b);
        expected_ = high - low;
        std::snprintf(text, sizeof text, "验证问题：%d-%d=?", high, low);
    }
    question_->setText(DialogText::Q(text));
}

// Reads the number from the item's text, not from its index: the first item has index 0 but means
// 11.
int RegisterDlg::Attribute(QComboBox* box) const
{
    return DecimalText::ToInt32(QtText::ToGbk(box->currentText()));
}

// The first failed check decides the message and ends the chain. The checks that return a text
// assign it to failure inside the condition, so their branches are empty and an empty text moves
// on to the next check. After a failure the fields and the question stay as they were, and the
// user can correct the entry and submit again.
void RegisterDlg::OnRegister()
{
    const std::string name = QtText::ToGbk(name_->text());
    const std::string password = QtText::ToGbk(password_->text());
    const std::string email = QtText::ToGbk(email_->text());
    std::string failure;
    if (DecimalText::ToInt32(QtText::ToGbk(answer_->text())) != expected_)
        failure = "验证问题回答错误";
    else if (!(failure = RegisterChecks::CheckName(name)).empty())
        ;
    else if (!(failure = RegisterChecks::CheckPassword(password)).empty())
        ;
    else if (!RegisterChecks::CheckEmail(email))
        failure = "邮箱地址错误";
    else if (!(failure = RegisterChecks::CheckAttributes(Attribute(strength_), Attribute(constitution_),
                                                         Attribute(wisdom_), Attribute(agility_)))
                  .empty())
        ;
    else if (gender_->checkedId() != 0 && gender_->checkedId() != 1)
        failure = "请选择性别";
    if (!failure.empty()) {
        boxes_.Show(failure, "");
        return;
    }
    SendRegister();
}

void RegisterDlg::SendRegister()
{
    // The attributes go in the order strength, constitution, wisdom, agility, which is not the
    // order of the form. All four are plain ints, so the compiler would not notice a swap.
    const std::string line = RegisterClient::FormatLine(
        QtText::ToGbk(name_->text()), QtText::ToGbk(password_->text()), gender_->checkedId(),
        QtText::ToGbk(email_->text()), Attribute(strength_), Attribute(constitution_), Attribute(wisdom_),
        Attribute(agility_));
    // The answer may come after this dialog is gone: it needs only the boxes.
    MessageBoxes* boxes = &boxes_;
    // The callback takes the pointer to the boxes by value and does not capture this. The line is
    // already built, so the question and the answer can be changed right after the start.
    client_->Start(host_, port_, line, [boxes](const RegisterClient::Reply& reply) { ShowReply(*boxes, reply); });
    // Every attempt needs a new answer.
    NewQuestion();
    answer_->clear();
}

// Maps each outcome to one box: the server's own text when it answered, the error number when the
// connection failed, and a fixed text when no answer came. It is static because it may run without
// a dialog.
void RegisterDlg::ShowReply(MessageBoxes& boxes, const RegisterClient::Reply& reply)
{
    switch (reply.outcome) {
    case RegisterClient::Reply::Outcome::Answered:
        boxes.Show(reply.text, "提示");
        break;
    case RegisterClient::Reply::Outcome::ConnectFailed: {
        char text[96];
        std::snprintf(text, sizeof text, "连接注册服务器失败，错误码%d", reply.errorCode);
        boxes.Show(text, "提示");
        break;
    }
    case RegisterClient::Reply::Outcome::NoAnswer:
        boxes.Show("注册服务器没有回应，请稍后再试。", "提示");
        break;
    }
}

}  // namespace kestrin
