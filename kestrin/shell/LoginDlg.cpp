/*
 * Lets the player choose a server and enter an account, then hands the connection target and
 * credentials to the session. The constructor only builds and wires the widgets; OnInitDialog has
 * to run afterwards to read the settings, try the list download and fill the fields. Selecting a
 * row copies that server's host and ports into members, which OnOK uses later. The check boxes
 * write their state into config_, which decides what OnOK reads, passes on and saves. Registration
 * opens a separate dialog for the selected server.
 */
#include "kestrin/shell/LoginDlg.h"

#include "kestrin/social/qt/RegisterDlg.h"
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/shell/ServerListDownload.h"
#include "kestrin/state/RecordsFolder.h"
#include "kestrin/view/DebugTrace.h"
#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/CjkFonts.h"

#include <memory>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <filesystem>

namespace kestrin {
using namespace ::platform;

namespace {

QString T(const char* gbk)
{
    return QtText::FromGbk(gbk);
}

// Leading blanks removed, then cut on a character boundary.
std::string Field(const QLineEdit* edit, std::size_t max)
{
    std::string s = QtText::ToGbk(edit->text());
    // For a text of blanks only the search gives npos; min turns that into the full size and the
    // result is empty.
    s.erase(0, std::min(s.find_first_not_of(' '), s.size()));
    return TextCodec::Cut(s, max);
}

// An empty text passes too, so OnOK tests for emptiness separately.
bool AllDigits(const std::string& s)
{
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

// Both captions are equal, so expanding does not change the toggle's text; the last argument lets
// it collapse again.
LoginDlg::LoginDlg(GameConnection& session, MessageBoxes& boxes, Settings settings, QWidget* parent)
    : ExpandDlg(parent, QStringLiteral("Using Sock5 Proxy ?"), QStringLiteral("Using Sock5 Proxy ?"), true),
      session_(session), boxes_(boxes), settings_(std::move(settings))
{
    setObjectName("LoginDlg");
    setWindowTitle(T("Duskvale · 登录"));
    QFont bold = CjkFonts::ForFamily(T("宋体"), 11);
    bold.setPixelSize(18);
    bold.setBold(true);
    QFont normal = CjkFonts::ForFamily(T("宋体"), 11);
    normal.setPixelSize(15);

    auto* marker = new QWidget(this);
    auto* group = new QGroupBox(T("选 服"), marker);
    group->setFont(bold);
    list_ = new QListWidget(group);
    list_->setObjectName("serverList");
    list_->setFont(normal);
    info_ = new QLabel(group);
    info_->setObjectName("serverInfo");
    info_->setTextFormat(Qt::PlainText);  // names come from the downloaded list
    info_->setFont(normal);
    info_->setWordWrap(true);
    info_->setMinimumWidth(200);
    auto* groupBox = new QHBoxLayout(group);
    groupBox->addWidget(list_, 1);
    groupBox->addWidget(info_, 1);
    list_->setFixedHeight(92);

    auto* accountLabel = new QLabel(T("帐号ID【必须填数字，禁止填角色名字】"), marker);
    accountLabel->setFont(normal);
    account_ = new QLineEdit(marker);
    account_->setObjectName("account");
    account_->setFont(normal);
    // Blanks may be typed as well: OnOK removes leading ones, and one left inside or at the end
    // fails its digit test.
    account_->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9 ]*"), account_));
    auto* passwordLabel = new QLabel(T("密码"), marker);
    passwordLabel->setFont(normal);
    password_ = new QLineEdit(marker);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    password_->setFont(normal);
    ok_ = new QPushButton(T("登录"), marker);
    ok_->setObjectName("loginButton");
    ok_->setFont(bold);
    ok_->setDefault(true);
    register_ = new QPushButton(T("在本服注册"), marker);
    register_->setObjectName("registerButton");
    register_->setFont(bold);
    auto* notice = new QLabel(T("请勿将帐号和密码告诉他人"), marker);
    notice->setFont(normal);
    notice->setAlignment(Qt::AlignCenter);
    notice->setStyleSheet("color: rgb(90, 110, 105);");

    auto* fields = new QGridLayout;
    fields->addWidget(accountLabel, 0, 0, 1, 2);
    fields->addWidget(account_, 1, 0);
    auto* pw = new QHBoxLayout;
    pw->addWidget(passwordLabel);
    pw->addWidget(password_, 1);
    fields->addLayout(pw, 1, 1);
    fields->addWidget(ok_, 2, 0);
    fields->addWidget(register_, 2, 1);
    auto* markerBox = new QVBoxLayout(marker);
    markerBox->addWidget(group);
    markerBox->addLayout(fields);
    markerBox->addWidget(notice);

    auto* extra = new QWidget(this);
    useCard_ = new QCheckBox(T("是否使用Ostrane网络游戏一卡通?"), extra);
    cardAccount_ = new QLineEdit(extra);
    cardAccount_->setObjectName("cardAccount");
    cardAccount_->setMaxLength(16);
    cardPassword_ = new QLineEdit(extra);
    cardPassword_->setMaxLength(8);
    cardPassword_->setEchoMode(QLineEdit::Password);
    useProxy_ = new QCheckBox(QStringLiteral("Using Sock5 Proxy ?"), extra);
    proxyHost_ = new QLineEdit(extra);
    proxyHost_->setObjectName("proxyHost");
    // Accepts an empty text or one to four dotted groups of one to three digits, so a part such as
    // "10.0" can stand while the rest is typed.
    proxyHost_->setValidator(new QRegularExpressionValidator(
        QRegularExpression("^(\\d{1,3}(\\.\\d{1,3}){0,3})?$"), proxyHost_));
    proxyPort_ = new QLineEdit(extra);
    proxyPort_->setValidator(new QIntValidator(0, 65535, proxyPort_));
    proxyUser_ = new QLineEdit(extra);
    proxyPassword_ = new QLineEdit(extra);
    proxyPassword_->setEchoMode(QLineEdit::Password);
    auto* extraGrid = new QGridLayout(extra);
    auto* charge = new QGroupBox(T("收费设置"), extra);
    auto* chargeGrid = new QGridLayout(charge);
    chargeGrid->addWidget(useCard_, 0, 0, 1, 4);
    chargeGrid->addWidget(new QLabel(T("月费卡帐号:"), charge), 1, 0);
    chargeGrid->addWidget(cardAccount_, 1, 1);
    chargeGrid->addWidget(new QLabel(T("密码:"), charge), 1, 2);
    chargeGrid->addWidget(cardPassword_, 1, 3);
    extraGrid->addWidget(charge, 0, 0, 1, 2);
    extraGrid->addWidget(useProxy_, 1, 0, 1, 2);
    extraGrid->addWidget(proxyHost_, 2, 0);
    extraGrid->addWidget(proxyPort_, 2, 1);
    extraGrid->addWidget(proxyUser_, 3, 0);
    extraGrid->addWidget(proxyPassword_, 3, 1);
    // The card and proxy settings come from client.cfg only: expanding the dialog
    // gives it its full size, but these controls never show.
    extra->setFixedSize(extra->sizeHint());
    // The size was fixed before this loop because a layout leaves hidden widgets out of its size
    // hint. Direct children are enough: the card fields sit inside the charge box and disappear
    // with it.
    for (QWidget* control : extra->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        control->hide();

    auto* box = new QVBoxLayout(this);
    // The dialog is held at its layout's size hint, so it grows and shrinks by itself when the
    // extra part is shown or hidden.
    box->setSizeConstraint(QLayout::SetFixedSize);
    box->addWidget(marker);
    box->addWidget(extra);

    setAutoFillBackground(true);
    setStyleSheet("LoginDlg, QGroupBox, QLabel, QCheckBox { background: rgb(228, 234, 230); color: rgb(48, 56, 54); }"
                  "QLineEdit, QListWidget { background: rgb(244, 248, 246); color: rgb(48, 56, 54); }");

    connect(ok_, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(register_, &QPushButton::clicked, this, [this] { OnRegister(); });
    connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
        // Clearing the list reports row -1, which is not a selection.
        if (row >= 0)
            SelectServer(row);
    });
    connect(useCard_, &QCheckBox::toggled, this, [this] { OnCardCheck(); });
    connect(useProxy_, &QCheckBox::toggled, this, [this] { OnProxyCheck(); });
    // This comes last because it needs the finished widgets and at once collapses the extra part.
    InitExpand(marker, extra, useProxy_);
}

void LoginDlg::OnInitDialog()
{
    const std::string cfg = settings_.folder + "/" + ClientConfig::kFileName;
    if (!ClientConfig::Read(cfg, config_))
        storedCardPassword_ = "00000000";
    // The download runs before the list file is opened. If it fails, start-up goes on with
    // whatever list file the folder holds.
    DownloadServerList();

    // The selection is reset together with the list, so a repeated call starts from nothing.
    // servers_ is emptied before list_, so a row change raised by the clearing finds no server to
    // select.
    servers_.clear();
    selected_ = -1;
    host_.clear();
    gamePort_.clear();
    registrationPort_.clear();
    list_->clear();
    std::string bytes;
    if (ServerList::ReadFile(settings_.folder + "/" + ServerList::kFileName, bytes)) {
        std::vector<std::string> skipped;
        servers_ = ServerList::Parse(bytes, &skipped);
        for (const std::string& s : skipped)
            DebugTrace("%s", s.c_str());
        for (const ServerEntry& e : servers_)
            list_->addItem(QtText::FromGbk(e.name));
        if (!servers_.empty()) {
            list_->setCurrentRow(0);
            // The direct call sets the server even if row 0 was already current and no change was
            // signalled.
            SelectServer(0);
        } else {
            ShowServerInfo();
        }
    } else {
        // Without a list file the login falls back to this fixed target. selected_ stays -1, so
        // OnOK sends an empty server name, and with no row in the list OnRegister refuses.
        host_ = kDefaultHost;
        gamePort_ = "6600";
        registrationPort_ = "6500";
        info_->setText(QStringLiteral("no clientlist.txt"));
    }
    cardAccount_->setText(QtText::FromGbk(config_.cardAccount));
    cardPassword_->setText(QtText::FromGbk(storedCardPassword_));
    account_->setText(QtText::FromGbk(config_.account));
    proxyHost_->setText(QtText::FromGbk(config_.proxyHost));
    proxyPort_->setText(QString::number(config_.proxyPort));
    proxyUser_->setText(QtText::FromGbk(config_.proxyUser));
    useCard_->setChecked(config_.useCard != 0);
    // setChecked signals only a change. A box that was already clear would leave the card fields
    // enabled without this call.
    OnCardCheck();
    useProxy_->setChecked(config_.useProxy != 0);
    // setChecked raises toggled but not clicked, and the expanding hangs on clicked, so it is done
    // here by hand.
    SetExpanded(config_.useProxy != 0);
    OnProxyCheck();
    account_->setFocus();
}

void LoginDlg::DownloadServerList()
{
    downloadProblem_.clear();
    // An empty site turns the download off and leaves no problem text behind.
    if (settings_.site.isEmpty())
        return;
    ServerListDownload::Limits limits;
    limits.timeoutMs = settings_.downloadTimeoutMs;
    // A failure is traced and its reason stays in downloadProblem_ until the next attempt clears
    // it.
    if (!ServerListDownload::Run(settings_.site, settings_.folder, limits, &downloadProblem_))
        DebugTrace("clientlist download: %s", downloadProblem_.c_str());
}

// Keeps selected_, the host and both ports in step with one entry, and tells the session the name
// at once. An index outside the list leaves the earlier selection as it was.
void LoginDlg::SelectServer(int index)
{
    if (index < 0 || index >= static_cast<int>(servers_.size()))
        return;
    selected_ = index;
    const ServerEntry& e = servers_[static_cast<std::size_t>(index)];
    host_ = e.host;
    gamePort_ = e.gamePort;
    registrationPort_ = e.registrationPort;
    session_.SetServerName(e.name.c_str());
    ShowServerInfo();
}

void LoginDlg::ShowServerInfo()
{
    // This covers both a list that was read but holds no servers and the time before a choice.
    if (selected_ < 0 || selected_ >= static_cast<int>(servers_.size())) {
        info_->setText(T("请先选择服务器"));
        return;
    }
    const ServerEntry& e = servers_[static_cast<std::size_t>(selected_)];
    info_->setText(QtText::FromGbk("当前: " + e.name + "\n" + e.host + "  " + e.gamePort));
}

void LoginDlg::OnCardCheck()
{
    // config_ holds the choice from here on; OnOK looks at it and not at the box.
    config_.useCard = useCard_->isChecked() ? 1 : 0;
    cardAccount_->setEnabled(config_.useCard != 0);
    cardPassword_->setEnabled(config_.useCard != 0);
}

void LoginDlg::OnProxyCheck()
{
    config_.useProxy = useProxy_->isChecked() ? 1 : 0;
    for (QLineEdit* e : {proxyHost_, proxyPort_, proxyUser_, proxyPassword_})
        e->setEnabled(config_.useProxy != 0);
}

// The entries are checked first, and each refusal returns before a folder is made, client.cfg is
// written or credentials are passed on.
void LoginDlg::OnOK()
{
    // Selecting the current row again makes sure host_ and the ports belong to the highlighted
    // server.
    if (list_->currentRow() >= 0)
        SelectServer(list_->currentRow());
    std::string account = QtText::ToGbk(account_->text());
    // Field is not used here because it would cut a long account silently; the full length is
    // needed for the warning below.
    account.erase(0, std::min(account.find_first_not_of(' '), account.size()));
    const std::string password = Field(password_, kTextMax);
    if (account.size() > kAccountMax) {
        boxes_.Show("帐号ID不能超过 40 个字符！", "警告");
        return;
    }
    // The digit test waits until both fields are filled. The account "ab" with no password
    // therefore gets the message about missing entries, and with a password the one about digits.
    if (!account.empty() && !password.empty() && !AllDigits(account)) {
        boxes_.Show("帐号ID必须填写注册后的数字，不能填写角色名字！", "警告");
        return;
    }
    if (account.empty() || password.empty()) {
        boxes_.Show("请输入帐号ID和密码！", "警告");
        return;
    }
    std::string cardAccount, cardPassword;
    // With the card off both strings stay empty and reach the session that way.
    if (config_.useCard) {
        cardAccount = Field(cardAccount_, kCardMax);
        cardPassword = Field(cardPassword_, kCardMax);
    }
    std::string proxyHost, proxyUser, proxyPassword;
    int32_t proxyPort = 0;
    if (config_.useProxy) {
        proxyHost = Field(proxyHost_, kTextMax);
        proxyPort = DecimalText::ToInt32(Field(proxyPort_, kTextMax));
        proxyUser = Field(proxyUser_, kTextMax);
        proxyPassword = Field(proxyPassword_, kTextMax);
    }

    // The account is digits only by now, so it names one folder and no more.
    namespace fs = std::filesystem;
    const fs::path records = fs::path(settings_.folder) / "Info" / "Message" / account;
    std::error_code ec;
    // The error_code form does not throw, and the result is not examined, so a folder that cannot
    // be made does not stop the login.
    fs::create_directories(records, ec);
    // For account 12345 this is "Info\Message\12345", relative to the data folder, whereas the
    // path created above starts at settings_.folder. The copy into the shared RecordsFolder buffer
    // is given that buffer's size.
    recordsFolder_ = "Info\\Message\\" + account;
    TextCodec::CopyField(kestrin::RecordsFolder, kRecordsFolderSize, recordsFolder_);

    // Null here means that no list entry was chosen, as with the fixed target.
    const ServerEntry* server = selected_ >= 0 ? &servers_[static_cast<std::size_t>(selected_)] : nullptr;
    session_.SetServerName(server ? server->name.c_str() : "");
    if (config_.useProxy)
        session_.SetConnectTarget(host_.c_str(), DecimalText::ToInt32(gamePort_), proxyHost.c_str(), proxyPort,
                                  proxyUser.c_str(), proxyPassword.c_str());
    else
        session_.SetConnectTarget(host_.c_str(), DecimalText::ToInt32(gamePort_), nullptr, 0, nullptr, nullptr);

    // Starting from config_ carries over the fields that are not set below.
    LoginConfig out = config_;
    out.account = account;
    out.cardAccount = cardAccount;
    out.proxyHost = proxyHost;
    out.proxyPort = proxyPort;
    out.proxyUser = proxyUser;
    // Without the card the stored card account is emptied; the proxy keeps its settings.
    if (!config_.useProxy) {
        // The local proxy values are empty and 0 when the proxy is off; written as they are, they
        // would wipe the stored ones.
        out.proxyHost = config_.proxyHost;
        out.proxyPort = config_.proxyPort;
        out.proxyUser = config_.proxyUser;
    }
    // Failing to save the settings is only traced; the login continues.
    if (!ClientConfig::Write(settings_.folder + "/" + ClientConfig::kFileName, out))
        DebugTrace("client.cfg could not be written");
    session_.SetCredentials(account.c_str(), password.c_str(), cardAccount.c_str(), cardPassword.c_str());
    // Accepting comes last, so whoever ran the dialog finds the target and credentials already
    // set.
    accept();
}

void LoginDlg::OnRegister()
{
    const int row = list_->currentRow();
    // This also refuses when the list file was missing, since the list then has no rows.
    if (row < 0 || servers_.empty()) {
        boxes_.Show("请先选择服务器！", "提示");
        return;
    }
    SelectServer(row);
    // The entry is used by reference while the question is open, so servers_ must not be refilled
    // during that time.
    const ServerEntry& e = servers_[static_cast<std::size_t>(row)];
    if (!boxes_.Confirm("将在服务器【" + e.name + "】注册帐号，是否继续？", "注册确认"))
        return;
    // A registration client from the settings is passed by reference and has to outlive the
    // dialog; without one the shorter constructor is used.
    std::unique_ptr<RegisterDlg> dlg =
        settings_.registration
            ? std::make_unique<RegisterDlg>(e.host, DecimalText::ToInt32(e.registrationPort), e.name, boxes_,
                                            *settings_.registration, this)
            : std::make_unique<RegisterDlg>(e.host, DecimalText::ToInt32(e.registrationPort), e.name, boxes_, this);
    // The result of either call is ignored, and nothing here closes the login dialog afterwards.
    if (runDialog)
        runDialog(*dlg);
    else
        dlg->exec();
}

}  // namespace kestrin
