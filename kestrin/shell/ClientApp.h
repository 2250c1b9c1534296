#pragma once
// The graphical client's application object: the start-up road (pack
// index, session, login dialog, main window, display settings, tray icon,
// fonts), frame pacing while the client is active, and the shut-down road.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <string>

class QDialog;
class QMenu;
namespace platform { class MessageBoxes; }
class QSystemTrayIcon;
class QTimer;
namespace platform { class QtUiPoster; }

namespace kestrin {
using namespace ::platform;

class LoginDlg;
class MainWnd;
class RegisterClient;
class UiSession;

class ClientApp : public QObject {
public:
    static constexpr int kFrameMs = 16;
    static constexpr int kBusyFrameMs = 40;
    static constexpr const char* kDefaultSite = "http://www.duskvale.example";
    static constexpr const char* kSiteFile = "clientsite.txt";

    struct Options {
        // Where client.cfg and the data live; empty: the program folder.
        std::string folder;
        // Also make it the working folder (the program does; tests do not).
        bool changeFolder = true;
        // Empty: DUSKVALE_SITE, else the first line of clientsite.txt, else the default.
        QString site;
        int downloadTimeoutMs = 5000;
        MessageBoxes* boxes = nullptr;  // Qt boxes when not set
        // Runs the login dialog; the dialog's exec() when not set.
        std::function<int(LoginDlg&)> runLogin;
        // Runs the other modal dialogs (registration, window size, site, about); exec() when not set.
        std::function<int(QDialog&)> runDialog;
    };

    ClientApp();
    explicit ClientApp(Options options);
    ~ClientApp() override;

    // False ends the program (ExitInstance must still run).
    bool InitInstance(const QStringList& arguments);
    int ExitInstance();
    // InitInstance, the event loop while a main window exists, ExitInstance.
    int Run(const QStringList& arguments);

    // Starts or stops the frames with the application's active state.
    void SetActive(bool active);
    // One tick of the frame timer.
    void FrameTick();
    bool FramesRunning() const;
    int FrameInterval() const;

    UiSession& Session() { return *session_; }
    MainWnd* Main() const { return main_; }
    QSystemTrayIcon* Tray() const { return tray_; }
    const std::string& Folder() const { return folder_; }
    // The site the server list comes from, as the settings give it.
    static QString SiteSetting(const std::string& folder);

private:
    void AddTrayIcon();

    Options options_;
    std::string folder_;
    std::unique_ptr<MessageBoxes> ownBoxes_;
    MessageBoxes* boxes_ = nullptr;
    std::unique_ptr<UiSession> session_;
    std::unique_ptr<QtUiPoster> poster_;
    // Outlives the registration dialog, so a late answer is still shown.
    std::unique_ptr<RegisterClient> registration_;
    MainWnd* main_ = nullptr;
    QTimer* frames_ = nullptr;
    QSystemTrayIcon* tray_ = nullptr;
    std::unique_ptr<QMenu> trayMenu_;
    bool windowless_ = false;
    QString site_;
};

// Repaints what waits to be painted and draws a due frame, between the
// steps of a long load; queued records stay queued.
void PumpPaintMessages();

}  // namespace kestrin
