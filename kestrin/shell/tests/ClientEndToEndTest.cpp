#include "kestrin/shell/ChatDlg.h"
#include "kestrin/shell/ClientApp.h"
#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/OutputDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ClientConfig.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/state/RecordsFolder.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "testserver/HttpStandIn.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

// The bytes come back as they lie on disk, with NULs and line ends kept. A file that can't be
// opened gives an empty string, so callers check the size or the content.
std::string FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Reads the general view only; text routed to the fight view doesn't appear here. It needs the
// main window, so call it after a successful InitInstance.
QString Shown(const ClientApp& app)
{
    return app.Main()->Output()->General()->toPlainText();
}

// Looks through everything printed so far, so a negative check also covers text from earlier steps
// of the same test.
bool ShowsText(const ClientApp& app, const char* gbk)
{
    return Shown(app).contains(QtText::FromGbk(gbk));
}

// The flags are globals shared by all tests in the process. A value left over from an earlier test
// would change how the next client starts or draws.
void ResetFlags()
{
    AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
}

TEST(ClientEndToEndTest, LoginPlayLoseAndReconnect)
{
    ShellApp();
    ResetFlags();
    ScratchFolder dir("e2e");
    TestServer game;
    // The steps run in order: the four messages go out only after a login line has come in, and
    // the link is closed only after the look command. U=812 in the first message is the number the
    // client later puts before its commands.
    ASSERT_TRUE(game.LoadScenarioGbk("expect ^login\n"
                                     "send &C=18&M=江湖测试服&R=61&V=1.0&S=0&U=812\n"
                                     "send &C=17&O=812&N=少侠&I=shao xia\n"
                                     "send &C=10&R=1001&N=村口&I=cunkou&F=0&D=村口\n"
                                     "send &C=19&M=$HIR红色的字$COM平常的字\n"
                                     "expect ^812 look 0$\n"
                                     "close\n"));
    ASSERT_TRUE(game.Start());
    HttpStandIn::Options ho;
    // One good row that points at the scripted server's port, and one row too short to be a
    // server. The second must be dropped.
    ho.response.body = "127.0.0.1:" + std::to_string(game.Port()) + ":6500:江湖测试服\r\nbroken:line\r\n";
    HttpStandIn http(ho);
    ASSERT_TRUE(http.Start());

    // Time stands still until the test changes this variable, as the clock reads it by reference.
    uint32_t now = 1000;
    SetFrameClock([&] { return now; });
    // Declared before the client, which keeps a pointer to it through the options, so it is
    // destroyed after the client.
    MessageBoxRecorder boxes;
    ClientApp::Options o;
    o.folder = dir.Path();
    o.changeFolder = false;
    o.site = "http://127.0.0.1:" + QString::number(http.Port());
    o.boxes = &boxes;
    // InitInstance calls this in place of a user at the dialog, and the returned dialog result
    // decides whether the start goes on.
    o.runLogin = [&](LoginDlg& dlg) {
        dlg.show();
        EXPECT_EQ(dlg.Servers().size(), 1u);
        auto* account = dlg.findChild<QLineEdit*>("account");
        auto* password = dlg.findChild<QLineEdit*>("password");
        auto* login = dlg.findChild<QPushButton*>("loginButton");
        // First without a password: the dialog stays.
        QTest::keyClicks(account, "20261226");
        QTest::mouseClick(login, Qt::LeftButton);
        // 0 is also the result of a dialog nobody has answered yet, so this alone proves little.
        // The one recorded box shows that the click was handled and refused.
        EXPECT_EQ(dlg.result(), 0);
        EXPECT_EQ(boxes.boxes.size(), 1u);
        QTest::keyClicks(password, "s3cret");
        QApplication::processEvents();
        dlg.grab().save(QString::fromStdString(ShotPath("kestrin-login.png")));
        QTest::mouseClick(login, Qt::LeftButton);
        return dlg.result();
    };
    ClientApp app(o);
    ASSERT_TRUE(app.InitInstance({}));

    // client.cfg at its offsets; no password anywhere in it.
    const std::string cfg = FileBytes(dir.Join("client.cfg"));
    // A fixed size comes first, as the checks below index straight into the bytes.
    ASSERT_EQ(cfg.size(), 196u);
    EXPECT_EQ(std::string(cfg.c_str()), "20261226");
    EXPECT_EQ(cfg[40], 1); // the prepaid card is on without a file
    // c_str() plus an offset reads up to the next NUL, so this compares the text field that starts
    // at byte 44.
    EXPECT_EQ(std::string(cfg.c_str() + 44), "0000000000000000");
    EXPECT_EQ(cfg.substr(84, 4), std::string(4, '\0'));
    // The bytes for the music switch (185) and the classification switch (187) lie in this range,
    // and both start off. The length is given explicitly because a plain literal would end at its
    // first NUL.
    EXPECT_EQ(cfg.substr(184, 12), std::string(12, '\0'));
    // The search runs over all 196 bytes and isn't stopped by the NULs between the fields.
    EXPECT_EQ(cfg.find("s3cret"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(dir.Join("Info/Message/20261226")));
    // The global keeps backslashes while the folder on disk is looked up with slashes; both name
    // the same place.
    EXPECT_STREQ(RecordsFolder, "Info\\Message\\20261226");
    // No notification area off screen: the client runs without the icon.
    EXPECT_EQ(app.Tray() != nullptr, QSystemTrayIcon::isSystemTrayAvailable());

    // The login line byte for byte.
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.FindLine("^login") >= 0; }, 8000));
    // The index is valid because the wait above found the line. The password travels here though
    // it isn't in client.cfg, and the sixteen zeros are the same text the file holds at byte 44.
    EXPECT_EQ(game.Received()[static_cast<std::size_t>(game.FindLine("^login"))].text, "login " + GameConnection::LocalAddress() + " TG2.08 20261226 s3cret 0000000000000000 00000000");

    // Server text with its colours.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsText(app, "平常的字"); }, 8000));
    // Starts as false, so a missing fragment fails the test just as a wrong colour does.
    bool red = false;
    const QTextDocument* doc = app.Main()->Output()->General()->document();
    // A fragment is a run of characters with one format. The text can equal a whole fragment only
    // if the colour codes split the line exactly before and after these words.
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().text() == QtText::FromGbk("红色的字"))
                red = it.fragment().charFormat().foreground().color() == QColor(220, 0, 0);
    EXPECT_TRUE(red);
    // The enter-world wait ends with the room.
    app.Main()->OnTimer(MainWnd::kEnterWorld);
    // The timer is called by hand, and the clock still shows the starting time, so a time-out is
    // impossible here. The room was sent before the coloured line, so it has arrived by now.
    EXPECT_TRUE(ShowsText(app, "【系统】已进入，可以开始游戏"));
    app.Main()->grab().save(QString::fromStdString(ShotPath("kestrin-main.png")));

    // The countdown is ticked by hand below: a slow run would let the
    // window's own timer add ticks.
    app.Main()->Chat()->StopTickTimer();
    // A typed command reaches the server; then the server hangs up.
    QLineEdit* edit = app.Main()->Chat()->Edit();
    // "/look" goes out as "812 look 0", with the number the server gave in its first message.
    QTest::keyClicks(edit, "/look");
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_TRUE(QTest::qWaitFor([&] { return game.FindLine("^812 look 0$") >= 0; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return ShowsText(app, "【系统】耐心等待重连……。"); }, 8000));
    // Checked without a further wait: the loss has to be reported no later than the line about
    // reconnecting.
    EXPECT_TRUE(ShowsText(app, "【系统】失去与服务器的连接。"));
    EXPECT_EQ(app.Session().Player(), nullptr);
    // Running() tells the state of the countdown itself. It holds although the timer that drives
    // the ticks was stopped above.
    EXPECT_TRUE(app.Main()->Chat()->Countdown().Running());

    // The countdown, tick by tick: nothing on the 29th, a connection on the 30th.
    for (int i = 0; i < 29; ++i)
        app.Main()->Chat()->OnTick();
    // Lets events through for a moment, so that a connection started too early would be counted
    // below.
    QTest::qWait(50);
    EXPECT_EQ(game.ConnectionCount(), 1);
    app.Main()->Chat()->OnTick();
    // A new connection isn't enough: the wait ends only when a login line has been found for the
    // second attempt as well.
    EXPECT_TRUE(QTest::qWaitFor([&] { return game.ConnectionCount() == 2 && game.FindLine("^login", 2) >= 0; }, 8000));

    app.ExitInstance();
    // The clock's lambda refers to the local variable above, so it has to be taken out before this
    // function returns.
    SetFrameClock(nullptr);
    ResetFlags();
}

// The wait for the world is 25000 ms on the frame clock. It starts at 5000, so the timer says
// nothing at 29999 and reports the time-out at 30000. The same client then shows the frame pacing.
TEST(ClientEndToEndTest, EnterWorldTimeOutIsReportedAsAFailure)
{
    ShellApp();
    ResetFlags();
    ScratchFolder dir("e2e_timeout");
    TestServer game; // accepts and says nothing
    ASSERT_TRUE(game.LoadScenarioGbk("expect ^login\n"));
    ASSERT_TRUE(game.Start());
    // The temporary stream is closed at the end of this statement, so the list is complete on disk
    // before the login dialog reads it.
    std::ofstream(dir.Join("clientlist.txt"), std::ios::binary)
        << "127.0.0.1:" << game.Port() << ":6500:Quiet\r\n";
    uint32_t now = 5000;
    SetFrameClock([&] { return now; });
    MessageBoxRecorder boxes;
    ClientApp::Options o;
    o.folder = dir.Path();
    o.changeFolder = false;
    o.site = "";
    o.boxes = &boxes;
    // Sets the fields and calls OnOK directly; the dialog is never shown.
    o.runLogin = [&](LoginDlg& dlg) {
        dlg.findChild<QLineEdit*>("account")->setText("1");
        dlg.findChild<QLineEdit*>("password")->setText("p");
        dlg.OnOK();
        return dlg.result();
    };
    ClientApp app(o);
    ASSERT_TRUE(app.InitInstance({}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return game.FindLine("^login") >= 0; }, 8000));
    // One millisecond short of the limit, then exactly on it: the limit itself already counts as
    // too late.
    now += 24999;
    app.Main()->OnTimer(MainWnd::kEnterWorld);
    EXPECT_FALSE(ShowsText(app, "【系统】进入江湖超时"));
    now += 1;
    app.Main()->OnTimer(MainWnd::kEnterWorld);
    EXPECT_TRUE(ShowsText(app, "【系统】进入江湖超时"));
    // A time-out must not be followed by the line that reports success.
    EXPECT_FALSE(ShowsText(app, "已进入，可以开始游戏"));

    // Frames: every 16 ms while active, none in the background, 40 ms while the map loads.
    EXPECT_TRUE(app.FramesRunning());
    EXPECT_EQ(app.FrameInterval(), 16);
    app.SetActive(false);
    EXPECT_FALSE(app.FramesRunning());
    const uint32_t last = LastFrameTime;
    now += 1000;
    // Longer than three 16 ms intervals, so a frame timer that still ran would have fired by now.
    // The direct FrameTick after it shows that a tick in the background draws nothing either.
    QTest::qWait(60);
    app.FrameTick();
    EXPECT_EQ(LastFrameTime, last);
    // A full second has passed since the last frame, so the first tick after this draws at once.
    app.SetActive(true);
    EXPECT_TRUE(app.FramesRunning());
    app.FrameTick();
    EXPECT_EQ(LastFrameTime, now);
    app.Main()->mapBusy = [] { return true; };
    // 20 ms after the last frame would be enough at 16 ms, but not at 40. This tick only switches
    // the interval, and LastFrameTime stays where it was. The next 20 ms make it 40, and the frame
    // is drawn.
    now += 20;
    app.FrameTick();
    EXPECT_EQ(app.FrameInterval(), 40);
    EXPECT_EQ(LastFrameTime, now - 20);
    now += 20;
    app.FrameTick();
    EXPECT_EQ(LastFrameTime, now);
    app.ExitInstance();
    SetFrameClock(nullptr);
    ResetFlags();
}

// The login dialog of a program folder, initialised.
struct LoginAt {
    // The dialog reads its files during construction here, so whatever a test wants it to find
    // must be in the folder first.
    explicit LoginAt(const ScratchFolder& dir) : dlg(session, boxes, Settings(dir)) { dlg.OnInitDialog(); }
    static LoginDlg::Settings Settings(const ScratchFolder& dir)
    {
        LoginDlg::Settings s;
        s.folder = dir.Path();
        return s;
    }
    // The order of these members matters: the dialog is built with the recorder and the session,
    // so both stand before it and are destroyed after it.
    MessageBoxRecorder boxes;
    UiSession session;
    LoginDlg dlg;
};

TEST(ClientStartTest, LoginDialogChecksBeforeAnythingIsWritten)
{
    ShellApp();
    ResetFlags();
    struct Case {
        const char* name;
        std::string account;
        std::string password;
        const char* box; // empty: accepted
    };
    // The first two rows fix the order of the checks: with letters and no password the box asks
    // for both entries, so the empty password is noticed before the letters. The last two rows sit
    // on either side of the 40-character limit.
    const Case cases[] = {
        {"letters with a password", "abc12", "pw", "帐号ID必须填写注册后的数字，不能填写角色名字！"},
        {"letters without a password", "abc12", "", "请输入帐号ID和密码！"},
        {"41 digits", std::string(41, '1'), "pw", "帐号ID不能超过 40 个字符！"},
        {"40 digits", std::string(40, '1'), "pw", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A folder for each case, as the checks below take the mere existence of a file as proof
        // that this case wrote it.
        ScratchFolder dir("login_checks");
        LoginAt login(dir);
        LoginDlg& dlg = login.dlg;
        MessageBoxRecorder& boxes = login.boxes;
        // The edit takes digits only; letters come from a stored file.
        dlg.findChild<QLineEdit*>("account")->setValidator(nullptr);
        dlg.findChild<QLineEdit*>("account")->setText(QString::fromStdString(c.account));
        dlg.findChild<QLineEdit*>("password")->setText(QString::fromStdString(c.password));
        dlg.OnOK();
        const bool accepted = std::string(c.box).empty();
        EXPECT_EQ(dlg.result() == QDialog::Accepted, accepted);
        // A refused login leaves neither the settings file nor the records folder behind.
        EXPECT_EQ(std::filesystem::exists(dir.Join("client.cfg")), accepted);
        EXPECT_EQ(std::filesystem::exists(dir.Join("Info")), accepted);
        if (!accepted) {
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text, c.box);
            EXPECT_EQ(boxes.boxes[0].caption, "警告");
        } else {
            // 40 digits fill the account field completely, without a closing NUL. The byte right
            // after them, at offset 40, is the card switch, which is 1 when no file was there to
            // say otherwise.
            EXPECT_EQ(FileBytes(dir.Join("client.cfg")).substr(0, 41), c.account + '\x01');
        }
        // Without clientlist.txt the default server stands.
        EXPECT_EQ(dlg.ChosenPort(), "6600");
    }
}

TEST(LoginDialogTest, AServerNameIsShownAsTextNeverAsMarkup)
{
    ShellApp();
    ScratchFolder dir("login_markup");
    // The list comes from the web: its names are data, markup included.
    std::ofstream(dir.Join("clientlist.txt"), std::ios::binary)
        << "127.0.0.1:6600:6500:<img src=\"/etc/hostname\"><b>x</b>\r\n";
    MessageBoxRecorder boxes;
    UiSession session;
    LoginDlg::Settings s;
    s.folder = dir.Path();
    LoginDlg dlg(session, boxes, s);
    dlg.OnInitDialog();
    auto* info = dlg.findChild<QLabel*>("serverInfo");
    ASSERT_NE(info, nullptr);
    // By default a QLabel guesses the format and would render this name as rich text, image
    // included. text() returns the same string in either case, so the format check is the one that
    // decides.
    EXPECT_EQ(info->textFormat(), Qt::PlainText);
    EXPECT_TRUE(info->text().contains("<img src=")) << info->text().toStdString();
}

// The card and proxy settings live in client.cfg alone: their controls stay
// hidden when the proxy expands the dialog; without the card the stored card
// account is emptied, while the proxy's settings are kept.
TEST(ClientStartTest, LoginKeepsTheHiddenSettingsHiddenAndDropsAnUnusedCardAccount)
{
    ShellApp();
    ResetFlags();
    ScratchFolder dir("login_hidden");
    LoginConfig stored;
    stored.account = "123";
    stored.useCard = 0;
    stored.cardAccount = "5555";
    stored.useProxy = 1;
    stored.proxyHost = "10.0.0.9";
    stored.proxyPort = 1080;
    stored.proxyUser = "who";
    // Written before the dialog is made, since the dialog reads it during construction.
    ASSERT_TRUE(ClientConfig::Write(dir.Join("client.cfg"), stored));
    LoginAt login(dir);
    LoginDlg& dlg = login.dlg;
    // Needed for the visibility checks: in a dialog that isn't shown, isVisible() is false for
    // every control and the checks would pass without meaning anything.
    dlg.show();
    QCoreApplication::processEvents();
    EXPECT_TRUE(dlg.Expanded());
    for (const char* name : {"cardAccount", "proxyHost"}) {
        SCOPED_TRACE(name);
        QWidget* control = dlg.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_FALSE(control->isVisible());
    }
    dlg.grab().save(QString::fromStdString(ShotPath("kestrin-login-expanded.png")));
    // The password isn't kept in the file, so it has to be entered even with a stored account.
    dlg.findChild<QLineEdit*>("password")->setText("pw");
    dlg.OnOK();
    ASSERT_EQ(dlg.result(), QDialog::Accepted);
    LoginConfig written;
    ASSERT_TRUE(ClientConfig::Read(dir.Join("client.cfg"), written));
    EXPECT_EQ(written.account, "123");
    EXPECT_EQ(written.useCard, 0);
    EXPECT_EQ(written.cardAccount, "");
    // Reading the field back as an empty string would only prove that its first byte is NUL. The
    // raw bytes show that nothing of the old number remains behind it.
    EXPECT_EQ(FileBytes(dir.Join("client.cfg")).substr(ClientConfig::kCardAccountAt, ClientConfig::kCardAccountSize),
              std::string(ClientConfig::kCardAccountSize, '\0'));
    EXPECT_EQ(written.useProxy, 1);
    EXPECT_EQ(written.proxyHost, "10.0.0.9");
    EXPECT_EQ(written.proxyPort, 1080);
    EXPECT_EQ(written.proxyUser, "who");
    // An accepted login sets this global, so it is emptied again for the tests that follow.
    RecordsFolder[0] = '\0';
}

TEST(ClientStartTest, WithoutGameDataTheProgramEndsWithAMessage)
{
    ShellApp();
    // The process number keeps test runs at the same time out of each other's folder.
    const std::string empty = (std::filesystem::temp_directory_path() / ("kestrin_nodata_" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(empty);
    MessageBoxRecorder boxes;
    ClientApp::Options o;
    o.folder = empty;
    o.changeFolder = false;
    o.boxes = &boxes;
    bool asked = false;
    // Only notes that it was called. The missing data has to end the start before anyone is asked
    // to log in.
    o.runLogin = [&](LoginDlg&) {
        asked = true;
        return 0;
    };
    ClientApp app(o);
    EXPECT_FALSE(app.InitInstance({}));
    EXPECT_FALSE(asked);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "data.pk not found beside exe. Set shortcut Start-In to game folder.");
    // ExitInstance must also cope with a client whose start failed and which has no session to
    // end.
    EXPECT_EQ(app.ExitInstance(), 0);
    std::filesystem::remove_all(empty);
}

TEST(ClientStartTest, EmbeddingSwitchesEndWithoutAWindow)
{
    ShellApp();
    // Both prefixes and different letter cases are accepted for these switches.
    for (const char* a : {"/Embedding", "-Automation", "-embedding"}) {
        SCOPED_TRACE(a);
        ClientApp::Options o;
        o.changeFolder = false;
        bool asked = false;
        o.runLogin = [&](LoginDlg&) {
            asked = true;
            return 0;
        };
        ClientApp app(o);
        EXPECT_FALSE(app.InitInstance({QString::fromLatin1(a)}));
        EXPECT_FALSE(asked);
        // The start gives up before the main window is made, and Run with the same argument
        // returns 0 rather than entering the loop.
        EXPECT_EQ(app.Main(), nullptr);
        EXPECT_EQ(app.Run({QString::fromLatin1(a)}), 0);
    }
}

} // namespace

}  // namespace kestrin
