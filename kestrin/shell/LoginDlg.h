#pragma once
// The login dialog: refreshes the server list, lets the player pick a server
// and type the account and password, and on OK hands server, proxy and
// credentials to the session and rewrites client.cfg.
#include "kestrin/shell/ExpandDlg.h"
#include "kestrin/state/ClientConfig.h"
#include "kestrin/state/ServerList.h"

#include <functional>
#include <string>
#include <vector>

namespace platform { class MessageBoxes; }
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace kestrin {
using namespace ::platform;

class GameConnection;
class RegisterClient;

class LoginDlg : public ExpandDlg {
public:
    static constexpr std::size_t kAccountMax = ClientConfig::kAccountSize;
    static constexpr std::size_t kTextMax = 63;
    static constexpr std::size_t kCardMax = 39;
    static constexpr const char* kDefaultHost = "game.duskvale.example";

    struct Settings {
        std::string folder;   // the program folder: client.cfg, clientlist.txt, Info
        QString site;         // where clientlist.txt comes from; empty: no download
        int downloadTimeoutMs = 5000;
        // The program's registration link; without it each dialog has its own.
        RegisterClient* registration = nullptr;
    };

    LoginDlg(GameConnection& session, MessageBoxes& boxes, Settings settings, QWidget* parent = nullptr);

    // Reads client.cfg, downloads and reads the server list, fills the controls.
    void OnInitDialog();
    void OnOK();
    void OnRegister();
    void SelectServer(int index);
    void ShowServerInfo();
    void DownloadServerList();

    const std::vector<ServerEntry>& Servers() const { return servers_; }
    int Selected() const { return selected_; }
    const std::string& ChosenHost() const { return host_; }
    const std::string& ChosenPort() const { return gamePort_; }
    const std::string& DownloadProblem() const { return downloadProblem_; }
    const std::string& RecordsFolder() const { return recordsFolder_; }
    // Runs the registration dialog modally; exec() unless set (tests answer it here).
    std::function<int(QDialog&)> runDialog;

private:
    void OnCardCheck();
    void OnProxyCheck();

    GameConnection& session_;
    MessageBoxes& boxes_;
    Settings settings_;
    LoginConfig config_;
    std::string storedCardPassword_;
    std::vector<ServerEntry> servers_;
    int selected_ = -1;
    std::string host_, gamePort_, registrationPort_;
    std::string downloadProblem_;
    std::string recordsFolder_;

    QListWidget* list_;
    QLabel* info_;
    QLineEdit* account_;
    QLineEdit* password_;
    QPushButton* ok_;
    QPushButton* register_;
    QCheckBox* useCard_;
    QLineEdit* cardAccount_;
    QLineEdit* cardPassword_;
    QCheckBox* useProxy_;
    QLineEdit* proxyHost_;
    QLineEdit* proxyPort_;
    QLineEdit* proxyUser_;
    QLineEdit* proxyPassword_;
};

}  // namespace kestrin
