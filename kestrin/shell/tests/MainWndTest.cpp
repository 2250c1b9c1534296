/*
 * Tests the main window with its panes, menus, timers and music on a session whose server doesn't
 * exist. Window builds that set-up and takes it down again: failed connects come from a closed
 * port, and outgoing commands are caught by SentLines. Tests call RunCommand, OnTimer, OnTick or
 * OnNetEvent directly and then look at the views, the files and the shared display state. For
 * music, HeldSong stands in for the real output and counts how often and how long it plays. Flags,
 * display state, engine and sound are global, so Window and HeldSongs restore them in their
 * destructors.
 */
#include "kestrin/menus/qt/CPropertyFrame.h"
#include "kestrin/shell/ChatDlg.h"
#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/shell/GameWnd.h"
#include "kestrin/shell/LineKinds.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/OutputDlg.h"
#include "platform/ui/qt/QtUiPoster.h"
#include "kestrin/session/connection/LineSocket.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/social/qt/UserListDlg.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/ClientConfig.h"
#include "kestrin/state/DisplayState.h"
#include "kestrin/state/ProgramFlags.h"
#include "kestrin/state/RecordsFolder.h"
#include "platform/text/TextCodec.h"
#include "kestrin/view/CanvasFont.h"
#include "kestrin/view/DDrawScreen.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/FrameDriver.h"
#include "kestrin/sound/GameSound.h"
#include "platform/audio/SongOutput.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/MessageBoxes.h"
#include "platform/ui/qt/TimerSet.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

// Keeps what the session sends, descrambled, one line a TAB.
struct SentLines : LineSocket {
    // Only a reference is kept, for undoing the scrambling in Lines(), so the connection must
    // outlive this object.
    explicit SentLines(const GameConnection& c) : connection(c) {}
    bool WaitWritable(int) override { return true; }
    // Reports the full length as sent, so the sender never has to retry a remainder. The bytes are
    // kept as they come and cut into lines only on demand.
    long Send(const char* data, std::size_t len) override
    {
        raw.append(data, len);
        return static_cast<long>(len);
    }
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        std::size_t start = 0;
        // Only pieces closed by a TAB count as lines; a rest without one is left out.
        for (std::size_t tab; (tab = raw.find('\t', start)) != std::string::npos; start = tab + 1) {
            std::string line = raw.substr(start, tab - start);
            // A line feed that follows a TAB ends up at the front of the next piece: "a", TAB, LF,
            // "b", TAB gives "a" and "b".
            if (!line.empty() && line[0] == '\n')
                line.erase(0, 1);
            // Scramble changes a NUL-terminated buffer in place, and applying it again gives the
            // plain text. It works on a copy, so raw stays untouched and Lines() can be called
            // repeatedly.
            std::vector<char> buffer(line.begin(), line.end());
            buffer.push_back('\0');
            connection.Scramble(buffer.data());
            lines.emplace_back(buffer.data());
        }
        return lines;
    }
    const GameConnection& connection;
    std::string raw;
};

// A main window on a session that connects nowhere (a closed local port).
struct Window {
    // Order counts here: folder, display mode, poster, target and send socket are set before the
    // window is made, because its creation already starts a connect and sends a request.
    explicit Window(const std::string& tag, int mode = 0) : dir(tag), poster(&context)
    {
        AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
        ProgramFolder::Override(dir.Path());
        theDisplayState = DisplayState();
        theDisplayState.ApplyDisplayMode(mode);
        {
            // Takes a free port and gives it back at the end of the block, so the later connects
            // are refused.
            TestServer closed;
            closed.Start();
            port = closed.Port();
        }
        session.SetUiPoster(&poster);
        session.SetNetTimeouts(2000, 2000);
        session.SetConnectTarget("127.0.0.1", port, nullptr, 0, nullptr, nullptr);
        session.UseSendSocket(&sent);
        main = std::make_unique<MainWnd>(session, boxes, dir.Path());
        main->OnCreate();
        main->Chat()->StopTickTimer(); // the countdown is ticked by hand
    }
    // Undoes the constructor: the window goes first, while the session it uses still exists. The
    // session then lets go of the send socket, and the link and the poster are shut down before
    // the engine is released.
    ~Window()
    {
        main.reset();
        session.UseSendSocket(nullptr);
        session.Disconnect();
        poster.Shutdown();
        ReleaseEngine();
        ProgramFolder::Override("");
        theDisplayState = DisplayState();
        AppActive = SessionStarted = PreLoginRender = SceneEntered = ClientClosing = ManualReconnect = 0;
    }
    bool Shows(const char* gbk) const
    {
        return main->Output()->General()->toPlainText().contains(QtText::FromGbk(gbk));
    }
    int CountShown(const char* gbk) const
    {
        return static_cast<int>(main->Output()->General()->toPlainText().count(QtText::FromGbk(gbk)));
    }

    ScratchFolder dir;
    // The members are built in this order, so the context exists before the poster, and the
    // session before the objects that refer to it.
    QObject context;
    QtUiPoster poster;
    MessageBoxRecorder boxes;
    UiSession session;
    SentLines sent{session};
    uint16_t port = 0;
    std::unique_ptr<MainWnd> main;
};

std::string Bytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Plays each song until the stop signal, counting what it was given.
struct HeldSong : SongOutput {
    // The counters live outside because an output is made by the factory when needed; the counts
    // have to add up across several of them.
    explicit HeldSong(std::atomic<int>* started, std::atomic<int>* playing) : started(started), playing(playing) {}
    bool Open(std::string*) override { return true; }
    // Blocks like real playback. Up to 500 waits of 10 ms give about 5 s, after which the song
    // ends by itself, so a lost stop signal makes a test fail rather than hang.
    Result Play(const std::vector<SongEvent>&, const StopWait& stopWait, std::string*) override
    {
        // Raised before playing, so a test that has seen playing at 1 can rely on started
        // including this song. Both are atomic because tests read them while Play is still
        // running.
        ++*started;
        ++*playing;
        Result r = Result::Ended;
        for (int i = 0; i < 500; ++i)
            if (stopWait(10)) {
                r = Result::Stopped;
                break;
            }
        // Lowered before returning, so the count is back at 0 by the time the music is reported
        // idle.
        --*playing;
        return r;
    }
    void SetVolume(float) override {}
    std::atomic<int>* started;
    std::atomic<int>* playing;
};

// One song in the folder's "sound", played by HeldSong; music stopped at the end.
struct HeldSongs {
    explicit HeldSongs(const ScratchFolder& dir)
    {
        std::filesystem::create_directories(dir.Join("sound"));
        // One track, 96 ticks per quarter note: a program change and its end.
        const char song[] = "MThd\0\0\0\6\0\0\0\1\0\x60MTrk\0\0\0\7\0\xC0\0\0\xFF\x2F\0";
        // The length comes from sizeof because the data contains NULs; the one subtracted is the
        // literal's own closing NUL.
        std::ofstream(dir.Join("sound/song.mid"), std::ios::binary).write(song, sizeof song - 1);
        // The factory refers to this object's counters, so it must not stay registered after this
        // object is gone.
        theGameSound.SetSongOutputFactory([this] { return std::make_unique<HeldSong>(&started, &playing); });
    }
    // Music is stopped first, as a song still playing would write to counters that are about to
    // disappear. In the tests this object is declared after the window and therefore goes before
    // it.
    ~HeldSongs()
    {
        theGameSound.ShutdownMusic();
        theGameSound.SetSongOutputFactory(nullptr);
    }
    std::atomic<int> started{0}, playing{0};
};

// Waits up to 5 s for done, letting events through.
bool WaitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500 && !done(); ++i)
        QTest::qWait(10);
    // Asks once more, so a condition met during the last pause still counts.
    return done();
}

TEST(MainWndTest, MusicSwitchStartsAndStopsTheSongs)
{
    ShellApp();
    Window w("music");
    HeldSongs songs(w.dir);
    std::atomic<int>& started = songs.started;
    std::atomic<int>& playing = songs.playing;

    w.main->RunCommand(MainWnd::kMusic);
    ASSERT_TRUE(theDisplayState.backgroundMusic);
    EXPECT_TRUE(WaitFor([&] { return playing.load() == 1; }));
    EXPECT_EQ(started.load(), 1);

    // The same command switches off again. The song has to stop early, and started stays at 1
    // because stopping must not lead on to another song.
    w.main->RunCommand(MainWnd::kMusic);
    EXPECT_FALSE(theDisplayState.backgroundMusic);
    EXPECT_TRUE(theGameSound.WaitMusicIdle(5000));
    EXPECT_EQ(playing.load(), 0);
    EXPECT_EQ(started.load(), 1);

}

// Minimising rests the music, restoring starts it again; with the music off
// neither does anything.
TEST(MainWndTest, MinimisingPausesTheMusicUntilTheWindowIsBack)
{
    ShellApp();
    Window w("minimise");
    HeldSongs songs(w.dir);
    std::atomic<int>& started = songs.started;
    std::atomic<int>& playing = songs.playing;
    w.main->RunCommand(MainWnd::kMusic);
    ASSERT_TRUE(WaitFor([&] { return playing.load() == 1; }));

    // The state as the platform reports it: the offscreen platform would answer
    // a minimise by restoring the window at once.
    auto setState = [&](Qt::WindowStates state) { w.main->overrideWindowState(state); };
    setState(Qt::WindowMinimized);
    EXPECT_TRUE(theGameSound.WaitMusicIdle(5000));
    EXPECT_EQ(playing.load(), 0);
    EXPECT_TRUE(theDisplayState.backgroundMusic) << "the switch stays on";
    setState(Qt::WindowNoState);
    EXPECT_TRUE(WaitFor([&] { return playing.load() == 1; }));
    // The song is started anew after the pause, which is why the count rises with each return to
    // the screen.
    EXPECT_EQ(started.load(), 2);
    setState(Qt::WindowMinimized);
    EXPECT_TRUE(theGameSound.WaitMusicIdle(5000));
    // Coming back maximised counts as coming back, just like the normal size.
    setState(Qt::WindowMaximized);
    EXPECT_TRUE(WaitFor([&] { return playing.load() == 1; }));
    EXPECT_EQ(started.load(), 3);

    w.main->RunCommand(MainWnd::kMusic); // off
    EXPECT_TRUE(theGameSound.WaitMusicIdle(5000));
    setState(Qt::WindowMinimized);
    setState(Qt::WindowNoState);
    // Time for a wrong start to show up before the counters are checked.
    QTest::qWait(50);
    EXPECT_EQ(started.load(), 3);
    EXPECT_EQ(playing.load(), 0);

}

TEST(MainWndTest, SideSheetFontsFollowTheScaledWindow)
{
    ShellApp();
    struct Case {
        int mode;
        int framePixels; // 0: the pages keep their 9-point template font
    };
    // 12 pixels at a client height of 520 become 12 * 900 / 520 = 20.8 at a height of 900, which
    // MulDiv rounds to 21.
    for (const Case c : {Case{0, 0}, Case{2, MulDiv(12, 900, 520)}}) {
        SCOPED_TRACE(c.mode);
        Window w("sheetfonts" + std::to_string(c.mode), c.mode);
        CPropertyFrame* frame = w.main->SideFrame();
        ASSERT_NE(frame, nullptr);
        frame->LayoutSheet();
        QWidget* page = frame->Sheet()->widget(0);
        QList<QWidget*> controls = page->findChildren<QWidget*>();
        ASSERT_FALSE(controls.isEmpty());
        // The unscaled font is set in points, so the pixel checks below don't apply to it.
        if (c.framePixels == 0) {
            EXPECT_EQ(page->font().pointSize(), 9);
            continue;
        }
        EXPECT_EQ(frame->font().pixelSize(), c.framePixels);
        for (QWidget* control : controls)
            EXPECT_EQ(control->font().pixelSize(), c.framePixels);
        // A tab is 10 pixels higher than its font, but at least 18.
        const int tab = std::max(18, QFontMetrics(frame->font()).height() + 10);
        EXPECT_EQ(frame->Sheet()->tabBar()->tabRect(0).height(), tab);
    }
}

// Server text with classification on: chat stays in the general view, fight
// lines go to the fight view, the rest goes where the room is.
TEST(MainWndTest, ServerTextGoesToTheViewOfItsKind)
{
    ShellApp();
    Window w("routes");
    struct Case {
        const char* line;
        bool classify;
        bool fightRoom;
        bool toFight;
    };
    const Case cases[] = {
        {"张三说道：战斗开始了", true, true, false},       // chat wins over a fight word
        {"【谣言】某人死了", true, false, false},          // a channel under 【 is chat
        {"【系统】李四死了", true, false, true},            // 【 without a channel word
        {"【系统】天亮了", true, false, false},             // neither kind, outside a fight room
        {"风吹过山岗", true, true, true},                   // neither kind, in a fight room
        {"风吹过山岗", true, false, false},
        {"你发动了攻击", true, false, true},
        {"你告诉王五：你好", true, true, false},
        {"你发动了攻击", false, true, false},               // classification off
        {"【新手】有人问路", true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.line) + (c.classify ? " classified" : "") + (c.fightRoom ? " fight room" : ""));
        theDisplayState.messageClassification = c.classify;
        w.session.CurrentRoom().SetInt("is_fightroom", c.fightRoom ? 1 : 0);
        // Both views are emptied for each case, since the table uses the same line more than once
        // and an old copy would decide the check.
        w.main->Output()->General()->Clear();
        w.main->Output()->Fight()->Clear();
        w.session.RouteText(c.line);
        const QString text = QtText::FromGbk(c.line);
        EXPECT_EQ(w.main->Output()->Fight()->toPlainText().contains(text), c.toFight);
        // Together with the check before it, this demands exactly one copy's place: the line is in
        // one view and not in the other.
        EXPECT_EQ(w.main->Output()->General()->toPlainText().contains(text), !c.toFight);
    }
    theDisplayState.messageClassification = false;
    w.session.CurrentRoom().SetInt("is_fightroom", 0);
}

TEST(LineKindsTest, WordsAreRunsOfBytes)
{
    EXPECT_FALSE(ContainsText(nullptr, "a"));
    EXPECT_FALSE(ContainsText("abc", nullptr));
    // Unlike strstr, which finds an empty word at the start of any text, an empty word counts as
    // not found.
    EXPECT_FALSE(ContainsText("abc", ""));
    EXPECT_TRUE(ContainsText("abc", "bc"));
    // The second byte of one character and the first of the next make a word too.
    const std::string line = "\xB0\xA1\xB0\xA1"; // 啊啊
    // The line is B0 A1 B0 A1, so the word A1 B0 is found at byte 1, across the border of the two
    // characters.
    EXPECT_TRUE(ContainsText(line.c_str(), "\xA1\xB0"));
    EXPECT_FALSE(IsChatLine(nullptr));
    EXPECT_FALSE(IsChatLine(""));
    EXPECT_FALSE(IsFightLine(""));
    EXPECT_FALSE(IsFightLine("他说道：结束了"));
    EXPECT_TRUE(IsFightLine("战斗结束"));
}

TEST(MainWndTest, TogglesKeepTheirByteInClientCfgOnlyWhenItExists)
{
    ShellApp();
    Window w("toggles");
    const std::string cfg = w.dir.Join("client.cfg");
    w.main->RunCommand(MainWnd::kMusic);
    EXPECT_TRUE(theDisplayState.backgroundMusic);
    EXPECT_TRUE(w.main->Action(MainWnd::kMusic)->isChecked());
    // The switch works for this run, but without a settings file none is created just to store it.
    EXPECT_FALSE(std::filesystem::exists(cfg));

    LoginConfig c;
    c.account = "77";
    ASSERT_TRUE(ClientConfig::Write(cfg, c));
    w.main->RunCommand(MainWnd::kClassify);
    EXPECT_EQ(Bytes(cfg)[187], 1);
    EXPECT_EQ(Bytes(cfg)[185], 1); // music from before, written with it
    w.main->RunCommand(MainWnd::kClassify);
    EXPECT_EQ(Bytes(cfg)[187], 0);
    // The account is still in place, so storing a switch leaves it alone.
    EXPECT_EQ(std::string(Bytes(cfg).c_str()), "77");
}

TEST(MainWndTest, TextOnlyLayoutKeepsTheWindowSize)
{
    ShellApp();
    Window w("layout");
    const QSize before = w.main->size();
    OutputDlg* out = w.main->Output();
    // Below the picture, which is 320 high, and above the chat bar of 26: 520 - 320 - 26 leaves
    // 174. The 120 on the right are kept free beside it.
    EXPECT_EQ(out->geometry(), QRect(0, 320, 635 - 120, 520 - 320 - 26));
    EXPECT_TRUE(w.main->View()->isVisible());
    w.main->RunCommand(MainWnd::kHideImages);
    // Without the picture the text starts at the top and gets 494 in height, while the strip on
    // the right grows from 120 to 250.
    EXPECT_EQ(out->geometry(), QRect(0, 0, 635 - 250, 520 - 26));
    EXPECT_FALSE(w.main->View()->isVisible());
    EXPECT_EQ(w.main->Chat()->geometry(), QRect(0, 520 - 26, 635, 26));
    EXPECT_EQ(w.main->size(), before);
    w.main->RunCommand(MainWnd::kHideImages);
    EXPECT_TRUE(w.main->View()->isVisible());
}

TEST(MainWndTest, MenuAndAntiIdleAfterStartUp)
{
    ShellApp();
    Window w("menu");
    // The users dialog asks for the first page of its list as it is made.
    const std::vector<std::string> sent = w.sent.Lines();
    // The leading 0 stands where a logged-in client puts the number it got from the server.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "0 who 0 0 0"), sent.end()) << ::testing::PrintToString(sent);
    EXPECT_EQ(w.main->Users()->Page(), 0);
    EXPECT_TRUE(w.main->Action(MainWnd::kAntiIdleItem)->isChecked());
    EXPECT_EQ(w.main->Timers().Interval(MainWnd::kAntiIdle), 120000);
    w.main->RunCommand(MainWnd::kAntiIdleItem);
    EXPECT_FALSE(w.main->Timers().IsActive(MainWnd::kAntiIdle));
    // "自动寻路" once, after a separator, at the end of the second menu.
    const QList<QAction*> menus = w.main->menuBar()->actions();
    ASSERT_EQ(menus.size(), 3);
    const QList<QAction*> items = menus[1]->menu()->actions();
    // Guards the access to the last but one entry below.
    ASSERT_GE(items.size(), 2);
    EXPECT_EQ(QtText::ToGbk(items.back()->text()), "自动寻路");
    EXPECT_TRUE(items[items.size() - 2]->isSeparator());
    int found = 0;
    for (QAction* a : items)
        found += QtText::ToGbk(a->text()) == "自动寻路";
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(w.Shows("【系统】正在进入江湖，请稍候…"));
}

TEST(MainWndTest, AFailedConnectSaysSoAndAFailedReconnectCountsDownAgain)
{
    ShellApp();
    Window w("reconnect");
    // The connect of the start-up fails: no server there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("【系统】找不到服务器。"); }, 5000));
    EXPECT_FALSE(w.main->Chat()->Countdown().Running()); // only a lost link counts down
    // The wait for the world ends, and says it did not get there.
    w.main->OnTimer(MainWnd::kEnterWorld);
    // The wait was ended by the failed connect, not by a room, so the success line must stay away.
    EXPECT_TRUE(w.Shows("【系统】未能进入江湖"));
    EXPECT_FALSE(w.Shows("已进入，可以开始游戏"));
    // A lost link starts the countdown; its attempt fails, and it starts again.
    w.main->OnNetEvent(GameConnection::NetEvent::Closed);
    EXPECT_TRUE(w.Shows("【系统】失去与服务器的连接。"));
    ChatDlg* bar = w.main->Chat();
    ASSERT_TRUE(bar->Countdown().Running());
    for (int i = 0; i < 30; ++i)
        bar->OnTick();
    // The thirtieth tick ends the countdown and starts a connect. While that is under way the link
    // is busy and nothing is counted.
    EXPECT_FALSE(bar->Countdown().Running());
    EXPECT_TRUE(w.main->LinkBusy());
    // The first copy of this line came from the start-up, the second belongs to the attempt the
    // countdown made.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CountShown("【系统】找不到服务器。") == 2; }, 5000));
    EXPECT_TRUE(bar->Countdown().Running());
    // A restarted countdown stands at 1, with nothing carried over from the previous round.
    EXPECT_EQ(bar->Countdown().Count(), 1);
    // "重新链接" during the countdown resets it and prints no loss lines.
    for (int i = 0; i < 10; ++i)
        bar->OnTick();
    w.main->RunCommand(MainWnd::kReconnect);
    EXPECT_FALSE(bar->Countdown().Running());
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.CountShown("【系统】找不到服务器。") == 3; }, 5000));
    // A reconnect asked for by the user that fails does not bring the countdown back, unlike one
    // the countdown made itself.
    EXPECT_FALSE(bar->Countdown().Running());
    w.main->OnNetEvent(GameConnection::NetEvent::Closed);
    // Still the single line from the first loss: a close after a reconnect by hand adds none.
    EXPECT_EQ(w.CountShown("【系统】失去与服务器的连接。"), 1);
}

TEST(MainWndTest, DeletingRecordsClearsTheAccountsTextFiles)
{
    ShellApp();
    Window w("records");
    std::filesystem::create_directories(w.dir.Join("Info/Message/555"));
    std::ofstream(w.dir.Join("Info/Message/555/12.txt")) << "x";
    std::ofstream(w.dir.Join("Info/Message/555/12.ini")) << "x";
    // Stands in for a login, which normally sets this folder. It uses backslashes, and the command
    // still has to find the files.
    TextCodec::CopyField(RecordsFolder, sizeof RecordsFolder, "Info\\Message\\555");
    w.main->RunCommand(MainWnd::kDeleteRecords);
    EXPECT_FALSE(std::filesystem::exists(w.dir.Join("Info/Message/555/12.txt")));
    // Only text files are deleted; other files of the account stay.
    EXPECT_TRUE(std::filesystem::exists(w.dir.Join("Info/Message/555/12.ini")));
    // The global outlives the test's folder, so it is emptied for the tests after this one.
    RecordsFolder[0] = '\0';
}

TEST(MainWndTest, ClosingStopsTheCountdownAndDisconnects)
{
    ShellApp();
    Window w("close");
    bool ended = false;
    w.main->onClosed = [&] { ended = true; };
    // Starts a countdown, so that closing has something to stop.
    w.main->OnNetEvent(GameConnection::NetEvent::Closed);
    ASSERT_TRUE(w.main->Chat()->Countdown().Running());
    // close() delivers the close event before it returns, so the results can be checked at once.
    w.main->close();
    EXPECT_TRUE(ended);
    EXPECT_EQ(ClientClosing, 1);
    EXPECT_FALSE(w.main->Chat()->Countdown().Running());
    EXPECT_FALSE(w.main->Timers().IsActive(MainWnd::kAntiIdle));
}

TEST(MainWndTest, FreeResizingFitsTheViewAndPanes)
{
    ShellApp();
    Window w("mode3", 3);
    // 800 by 655 keeps the 635:520 proportion: 520 * 800 / 635 is 655.1.
    w.main->Relayout(800, 655);
    const DisplayState& d = theDisplayState;
    EXPECT_EQ(d.clientWidth, 800);
    EXPECT_EQ(d.clientHeight, 655);
    EXPECT_EQ(w.main->View()->geometry(), QRect(0, 0, d.viewWidth, d.viewHeight));
    // 384 * 800 / 635 is 483.8, rounded to 484.
    EXPECT_EQ(d.viewWidth, MulDiv(384, 800, 635));
    // 26 * 655 / 520 is 32.75, so the bar is 33 high.
    const int bar = MulDiv(26, 655, 520);
    EXPECT_EQ(w.main->Chat()->geometry(), QRect(0, 655 - bar, 800, bar));
    EXPECT_EQ(w.main->Output()->geometry().top(), d.viewHeight);
    EXPECT_EQ(theEngine.screen->DisplayWidth(), d.viewWidth);
    // The name labels' fonts follow the new height.
    const auto* label = dynamic_cast<const CanvasFont*>(theEngine.LabelFont);
    ASSERT_NE(label, nullptr);
    // Two steps with different rounding: 655 * 9 / 520 is cut to 11 points, which then become
    // pixels, for example 15 at 96 dots per inch.
    EXPECT_EQ(label->pixelHeight, MulDiv(655 * 9 / 520, w.main->View()->logicalDpiY(), 72));
    EXPECT_EQ(dynamic_cast<const CanvasFont*>(theEngine.LabelFontBold)->pixelHeight, label->pixelHeight);
}

// In free mode the text-only layout has a view of its own proportion: showing
// the images again fits the view to the client once more.
TEST(MainWndTest, ShowingImagesAgainRefitsTheFreeView)
{
    ShellApp();
    Window w("hidefree", 3);
    const DisplayState& d = theDisplayState;
    w.main->RunCommand(MainWnd::kHideImages);
    // Maximised, the client keeps no 635:520 proportion.
    w.main->showMaximized();
    QCoreApplication::processEvents();
    const QSize client = w.main->centralWidget()->size();
    const int W = client.width(), H = client.height();
    // A client that happened to have the proportion would give the same view in both layouts, and
    // the test would prove nothing.
    ASSERT_NE(H, MulDiv(W, 520, 635));
    ASSERT_EQ(d.clientWidth, W);
    EXPECT_EQ(d.viewWidth, MulDiv(384, W, 635)) << "text-only: stretched to the client";
    EXPECT_EQ(d.viewHeight, MulDiv(320, H, 520));

    w.main->RunCommand(MainWnd::kHideImages);
    // The side that runs out first sets the scale for both directions. With 1000 by 700 the full
    // width would need a height of 819, so the height limits and the view becomes 517 by 431.
    const bool heightLimits = MulDiv(W, 520, 635) > H;
    const int base = heightLimits ? H : W, of = heightLimits ? 520 : 635;
    EXPECT_EQ(d.viewWidth, MulDiv(384, base, of));
    EXPECT_EQ(d.viewHeight, MulDiv(320, base, of));
    EXPECT_EQ(w.main->View()->geometry(), QRect(0, 0, d.viewWidth, d.viewHeight));
    EXPECT_EQ(theEngine.screen->DisplayWidth(), d.viewWidth);
    EXPECT_EQ(w.main->Output()->geometry().top(), d.viewHeight);
    // And back: the text-only view takes the client's proportion again.
    w.main->RunCommand(MainWnd::kHideImages);
    EXPECT_EQ(d.viewWidth, MulDiv(384, W, 635));
    EXPECT_EQ(d.viewHeight, MulDiv(320, H, 520));
}

// One resize step by the user in free mode, then the window's answer to it.
TEST(MainWndTest, FreeResizingKeepsTheClientAt635To520)
{
    ShellApp();
    Window w("aspect", 3);
    MainWnd& m = *w.main;
    QWidget* client = m.centralWidget();
    QCoreApplication::processEvents();
    // The cases below build on this size: 635 * 900 / 520 gives 1099.
    ASSERT_EQ(client->size(), QSize(1099, 900));
    // What the frame adds around the client, menu bar included. It stays the same while the client
    // is resized.
    const int frameH = m.frameGeometry().height() - client->height();
    const int frameW = m.frameGeometry().width() - client->width();

    // Away from the screen's edges, where the platform would push the window back.
    m.move(300, 200);
    QCoreApplication::processEvents();

    struct Case {
        const char* name;
        int left, top, right, bottom; // how far each edge is pulled outwards
        QSize want;
        bool keepsRight, keepsBottom; // else the left / top edge stays
    };
    // Each case starts from the size the one before it left. From 1099 wide, 299 less gives 800,
    // whose height is 655; 100 more gives 900 and 737; then 63 more in height gives 800 and a
    // width of 977. In the fifth row 855 - 655 would be 200, so the floor of 400 applies. In the
    // last, the width of 450 decides and the dragged height of 378 shrinks to 369.
    const Case cases[] = {
        {"right edge to 800 wide", 0, 0, -299, 0, {800, 655}, false, false},
        {"left edge to 900 wide", 100, 0, 0, 0, {900, 737}, true, false},
        {"bottom edge to 800 high", 0, 0, 0, 63, {977, 800}, false, false},
        {"top edge to 700 high", 0, -100, 0, 0, {855, 700}, false, true},
        {"right edge below the 400 floor", 0, 0, -655, 0, {400, 328}, false, false},
        {"top-left corner: the height gives way", 50, 50, 0, 0, {450, 369}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect g = m.geometry();
        // Pulling the left or top edge outwards means a smaller coordinate, hence the minus signs.
        m.setGeometry(g.adjusted(-c.left, -c.top, c.right, c.bottom));
        // Taken before the events run, since the window corrects its size in answer to them. It
        // tells where the drag itself put the edges.
        const QRect dragged = m.frameGeometry();
        QCoreApplication::processEvents();
        const QRect now = m.frameGeometry();
        EXPECT_EQ(client->size(), c.want);
        EXPECT_EQ(now.size(), c.want + QSize(frameW, frameH));
        // The correction may move the edge being dragged, but the one opposite has to stay, or the
        // window would creep across the screen.
        EXPECT_EQ(c.keepsRight ? now.right() : now.left(), c.keepsRight ? dragged.right() : dragged.left());
        EXPECT_EQ(c.keepsBottom ? now.bottom() : now.top(), c.keepsBottom ? dragged.bottom() : dragged.top());
        EXPECT_EQ(theDisplayState.clientWidth, c.want.width());
        EXPECT_EQ(theDisplayState.clientHeight, c.want.height());
    }
    m.resize(m.width() + 200, m.height());
    QCoreApplication::processEvents();
    m.grab().save(QString::fromStdString(ShotPath("kestrin-free-resize.png")));

    // Maximised, the window takes what it is given.
    m.showMaximized();
    QCoreApplication::processEvents();
    ASSERT_TRUE(m.isMaximized());
    const QSize maximised = client->size();
    // Makes sure the screen doesn't have the proportion by chance, so a wrong correction would
    // change the size.
    ASSERT_NE(maximised.height(), MulDiv(maximised.width(), 520, 635));
    // A second round of events, so that a late correction would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m.isMaximized());
    EXPECT_EQ(client->size(), maximised);
    EXPECT_EQ(theDisplayState.clientWidth, maximised.width());
    EXPECT_EQ(theDisplayState.clientHeight, maximised.height());
}

TEST(GameWndTest, WindowPointsBecomePicturePoints)
{
    struct Case {
        const char* name;
        int mode;
        QPoint in, want;
    };
    // In mode 1 both coordinates shrink to two thirds: 288 becomes 192 and 240 becomes 160. In
    // mode 0 they stay as they are.
    const Case cases[] = {
        {"mode 1 scales", 1, {288, 240}, {192, 160}},
        {"mode 0 as it is", 0, {100, 100}, {100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        theDisplayState.ApplyDisplayMode(c.mode);
        EXPECT_EQ(GameWnd::ViewPoint(c.in.x(), c.in.y()), c.want);
    }
    // The display state is global, so the mode set by the last case must not carry over.
    theDisplayState = DisplayState();
}

} // namespace

}  // namespace kestrin
