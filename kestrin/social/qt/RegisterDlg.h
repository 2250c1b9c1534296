#pragma once
// A new account on the chosen server: the form, its local checks, and the
// "register" line sent on a connection of its own; the server's answer is
// shown in one box when it has all come. The UI never waits for the network.
// Given a link that outlives the dialog, an answer that comes after the
// dialog was closed is still shown.
#include <QDialog>
#include <memory>
#include <random>
#include <string>

#include "platform/ui/qt/QtUiPoster.h"
#include "kestrin/social/RegisterClient.h"

namespace platform { class MessageBoxes; }
class QButtonGroup;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace kestrin {
using namespace ::platform;

class RegisterDlg : public QDialog {
public:
    // host and port: the server's registration endpoint; name: its display name.
    RegisterDlg(std::string host, int port, std::string serverName, MessageBoxes& boxes, QWidget* parent = nullptr,
                int limitMs = RegisterClient::kLimitMs);
    // link: the program's registration link, kept beyond this dialog.
    RegisterDlg(std::string host, int port, std::string serverName, MessageBoxes& boxes, RegisterClient& link,
                QWidget* parent = nullptr);
    ~RegisterDlg() override;

    void NewQuestion();
    void OnRegister();
    int ExpectedAnswer() const { return expected_; }
    bool Busy() const { return client_->Busy(); }
    // The answer's box; boxes must outlive the link that calls it.
    static void ShowReply(MessageBoxes& boxes, const RegisterClient::Reply& reply);

private:
    struct Common {};
    RegisterDlg(Common, std::string host, int port, std::string serverName, MessageBoxes& boxes, RegisterClient* link,
                QWidget* parent);
    void SendRegister();
    int Attribute(QComboBox* box) const;

    std::string host_;
    int port_;
    std::string serverName_;
    MessageBoxes& boxes_;
    std::mt19937 random_;
    int expected_ = 0;
    QLineEdit* name_;
    QLineEdit* password_;
    QButtonGroup* gender_;
    QComboBox* constitution_;
    QComboBox* agility_;
    QComboBox* strength_;
    QComboBox* wisdom_;
    QLineEdit* email_;
    QLineEdit* answer_;
    QLabel* question_;
    // A dialog without the program's link has one of its own, ended with it.
    std::unique_ptr<QtUiPoster> ownPoster_;
    std::unique_ptr<RegisterClient> ownClient_;
    RegisterClient* client_;
};

}  // namespace kestrin
