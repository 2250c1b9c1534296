/*
 * Takes the client from start to exit. Run calls InitInstance, which sets up the folder, session
 * and poster, runs the login, and then creates the main window, frame timer and tray icon; the
 * event loop follows, and ExitInstance takes it all down in a fixed order. Frames are drawn by a
 * timer that runs while the application is active. Flags such as ClientClosing and AppActive are
 * shared with the other parts of the client, so when they are set matters.
 */
#include "kestrin/shell/ClientApp.h"

#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "platform/ui/qt/QtUiPoster.h"
#include "kestrin/social/RegisterClient.h"
#include "kestrin/sound/GameSound.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/state/ClientConfig.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/scene/LabelFonts.h"
#include "kestrin/scene/Map.h"
#include "kestrin/view/PackIndex.h"
#include "platform/fs/PathResolver.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/QtMessageBoxes.h"

#include <QApplication>
#include <QGuiApplication>
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QSystemTrayIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace kestrin {
using namespace ::platform;

namespace {

QIcon TrayPicture(bool lit)
{
    QPixmap p(32, 32);
    p.fill(Qt::transparent);
    QPainter g(&p);
    g.setRenderHint(QPainter::Antialiasing);
    g.setBrush(lit ? QColor(230, 160, 0) : QColor(40, 110, 90));
    g.setPen(Qt::NoPen);
    g.drawEllipse(2, 2, 28, 28);
    g.setPen(Qt::white);
    QFont f = g.font();
    f.setBold(true);
    f.setPixelSize(20);
    g.setFont(f);
    g.drawText(p.rect(), Qt::AlignCenter, QStringLiteral("D"));
    return QIcon(p);
}

// The name counts only behind a slash or a dash and in any letter case, so "-embedding" matches
// and "Embedding" does not. A program path that begins with a slash does no harm, since the whole
// rest of the argument is compared.
bool EmbeddingSwitch(const QStringList& arguments)
{
    for (const QString& a : arguments) {
        if (a.size() < 2 || (a[0] != '/' && a[0] != '-'))
            continue;
        const QString name = a.mid(1);
        if (name.compare("Embedding", Qt::CaseInsensitive) == 0 || name.compare("Automation", Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

ClientApp::ClientApp() : ClientApp(Options{}) {}

ClientApp::ClientApp(Options options) : options_(std::move(options)) {}

ClientApp::~ClientApp()
{
    // Also covers an owner that never called Run. After Run it finds nothing left and returns at
    // once.
    ExitInstance();
}

// The environment variable wins over the site file, and the file over the built-in default. The
// file's first line is the only one read; trailing blanks and carriage returns are cut, and if
// nothing remains the default is used.
QString ClientApp::SiteSetting(const std::string& folder)
{
    if (const char* env = std::getenv("DUSKVALE_SITE"); env && *env)
        return QString::fromUtf8(env);
    std::ifstream in(folder + "/" + kSiteFile);
    std::string line;
    if (in && std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' '))
            line.pop_back();
        if (!line.empty())
            return QString::fromUtf8(line.c_str());
    }
    return QString::fromLatin1(kDefaultSite);
}

// Returning false means the event loop is not entered. What was built up to that point stays in
// the members, and ExitInstance clears it away.
bool ClientApp::InitInstance(const QStringList& arguments)
{
    // Started to serve an embedding or automation request: nothing of the
    // client is wanted, and a windowless copy would be left running.
    if (EmbeddingSwitch(arguments)) {
        windowless_ = true;
        return false;
    }
    folder_ = options_.folder.empty() ? ProgramFolder::Path() : options_.folder;
    // The override makes later ProgramFolder lookups agree with the folder used here.
    if (!options_.folder.empty())
        ProgramFolder::Override(folder_);
    // A failed change of folder is reported, but the start goes on.
    if (options_.changeFolder && chdir(folder_.c_str()) != 0)
        std::perror(folder_.c_str());
    if (options_.boxes) {
        boxes_ = options_.boxes;
    } else {
        ownBoxes_ = std::make_unique<QtMessageBoxes>();
        boxes_ = ownBoxes_.get();
    }

    LoadPackIndex();
    // With no pack index loaded, the client depends on data.pk. Opening it here only tests that it
    // can be read, so that a wrong folder ends in a message before the session is built.
    if (theEngine.packIndex.empty()) {
        std::FILE* f = std::fopen(PathResolver::Resolve("data.pk").c_str(), "rb");
        if (!f) {
            boxes_->Show("data.pk not found beside exe. Set shortcut Start-In to game folder.", "Duskvale");
            return false;
        }
        std::fclose(f);
    }
    session_ = std::make_unique<UiSession>();
    poster_ = std::make_unique<QtUiPoster>(this);
    session_->SetUiPoster(poster_.get());
    // A song that played to its end is followed by the next while music is on.
    theGameSound.SetSongEndTarget(poster_.get(), [] {
        if (theDisplayState.backgroundMusic && !ClientClosing)
            theGameSound.StartMusic();
    });
    session_->Startup();

    {
        // The block ends the login dialog's life before the main window is created. The
        // registration client is a member instead and lasts until ExitInstance.
        LoginDlg::Settings s;
        s.folder = folder_;
        site_ = options_.site.isEmpty() ? SiteSetting(folder_) : options_.site;
        s.site = site_;
        s.downloadTimeoutMs = options_.downloadTimeoutMs;
        registration_ = std::make_unique<RegisterClient>(*poster_);
        s.registration = registration_.get();
        LoginDlg login(*session_, *boxes_, s);
        login.runDialog = options_.runDialog;
        login.OnInitDialog();
        // A caller may supply its own login run in the options; its result is judged like that of
        // exec.
        const int result = options_.runLogin ? options_.runLogin(login) : login.exec();
        if (result != QDialog::Accepted)
            return false;
    }

    ResetEngineState();
    const DisplaySettings display = ClientConfig::ReadDisplay(folder_ + "/" + ClientConfig::kFileName);
    // Applied before the main window exists, because widgets such as the command bar size
    // themselves from this state.
    display.ApplyTo(theDisplayState);
    main_ = new MainWnd(*session_, *boxes_, folder_);
    main_->onClosed = [] { QCoreApplication::exit(0); };
    // The official site serves the server list and the message dialogs' page.
    main_->siteAddress = site_.toStdString();
    main_->runDialog = options_.runDialog;
    main_->mapBusy = [] {
        const Map* map = Map::Current();
        return map && map->busy;
    };
    main_->trayUpdate = [this](const std::string& tip, bool blink) {
        // The main window gets this function before AddTrayIcon has run, and on a desktop without
        // a tray there is no icon at all.
        if (!tray_)
            return;
        tray_->setToolTip(QtText::FromGbk(tip));
        tray_->setIcon(TrayPicture(blink));
    };
    // Only prepared here; SetActive starts and stops it.
    frames_ = new QTimer(this);
    frames_->setTimerType(Qt::PreciseTimer);
    frames_->setInterval(kFrameMs);
    connect(frames_, &QTimer::timeout, this, [this] { FrameTick(); });
    if (!main_->OnCreate())
        return false;
    if (const QScreen* screen = main_->screen())
        main_->move(screen->availableGeometry().center() - main_->rect().center());
    AddTrayIcon();
    CreateUiFonts(main_->screen() ? static_cast<int>(main_->screen()->logicalDotsPerInchY()) : 96, "宋体");
    SetActive(QGuiApplication::applicationState() == Qt::ApplicationActive || AppActive);
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { SetActive(state == Qt::ApplicationActive); });
    return true;
}

void ClientApp::AddTrayIcon()
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    tray_ = new QSystemTrayIcon(TrayPicture(false), this);
    tray_->setToolTip(QtText::FromGbk("Duskvale图形版"));
    connect(tray_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason why) {
        if (why == QSystemTrayIcon::DoubleClick && main_)
            main_->OnTrayDoubleClick();
    });
    // Its own menu: the site and leaving the program.
    trayMenu_ = std::make_unique<QMenu>();
    QAction* site = trayMenu_->addAction(QtText::FromGbk("官方网站"));
    connect(site, &QAction::triggered, this, [this] {
        if (main_)
            main_->RunCommand(MainWnd::kSite);
    });
    trayMenu_->addSeparator();
    QAction* exit = trayMenu_->addAction(QtText::FromGbk("退出"));
    connect(exit, &QAction::triggered, this, [this] {
        if (main_)
            main_->OnClose();
    });
    tray_->setContextMenu(trayMenu_.get());
    tray_->show();
}

void ClientApp::SetActive(bool active)
{
    // The flag is set even while there is no timer yet, since FrameTick and other code read it.
    AppActive = active ? 1 : 0;
    if (!frames_)
        return;
    if (active)
        frames_->start();
    else
        frames_->stop();
}

bool ClientApp::FramesRunning() const
{
    return frames_ && frames_->isActive();
}

int ClientApp::FrameInterval() const
{
    return frames_ ? frames_->interval() : 0;
}

void ClientApp::FrameTick()
{
    // Comes down to this: the application is active, and either PreLoginRender is set or the
    // session has started and the engine is in the world.
    if (!AppActive || !(SessionStarted || PreLoginRender) || !(theEngine.InWorld || PreLoginRender))
        return;
    const bool busy = main_ && main_->mapBusy && main_->mapBusy();
    const int ms = busy ? kBusyFrameMs : kFrameMs;
    // Changing the interval of a running QTimer restarts its wait, so it is touched only when the
    // period really changes.
    if (frames_->interval() != ms)
        frames_->setInterval(ms);
    // The clock counts whole milliseconds, so a tick that comes exactly one
    // period later may read one less; without the slack every other frame
    // would slip to the next tick.
    RenderIfDue(static_cast<uint32_t>(ms - 1));
}

// Can be called repeatedly: once session, window and tray are gone it returns at once. The order
// of the steps matters, because later ones destroy what earlier ones still use.
int ClientApp::ExitInstance()
{
    if (!session_ && !main_ && !tray_)
        return 0;
    // Set before anything is torn down. The song-end handler starts no further song once it sees
    // this, and the command bar hands it to its reconnect countdown.
    ClientClosing = 1;
    if (frames_)
        frames_->stop();
    // The icon goes before the menu it points to. Clearing the pointer also turns the main
    // window's tray updates into no-ops.
    delete tray_;
    tray_ = nullptr;
    trayMenu_.reset();
    if (session_)
        session_->Disconnect();
    // The window holds a reference to the session and must be gone before the session is released
    // below.
    delete main_;
    main_ = nullptr;
    // The music thread and the registration link announce through the poster: they end first.
    registration_.reset();
    theGameSound.ShutdownMusic();
    if (poster_)
        poster_->Shutdown();
    ReleaseEngine();
    session_.reset();
    return 0;
}

// The result is 0 when InitInstance refuses, as after a cancelled login; otherwise it is the code
// the event loop was ended with. Cleanup runs in both cases.
int ClientApp::Run(const QStringList& arguments)
{
    int code = 0;
    if (InitInstance(arguments))
        code = QCoreApplication::exec();
    ExitInstance();
    return windowless_ ? 0 : code;
}

// Lets a long piece of work refresh the screen without returning to the event loop. Posted update
// events alone are delivered, for all widgets, so no input or timer handler can run in the middle
// of that work. The frame is then drawn if 40 ms have passed since the last one.
void PumpPaintMessages()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateLater);
    RenderIfDue(40);
}

}  // namespace kestrin
