// The console's own controls: the side-list tabs, the tray icon, the online
// users and login-file menu items, and the console font. Each view is also
// written as a picture under the build folder, for people to look at.
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "pellor/console/tests/ListWidgetRows.h"
#include "pellor/core/connection/ServerSocket.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "pellor/core/model/TextFormat.h"
#include "platform/ui/qt/NotificationIcon.h"
#include "testserver/TestServer.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFontMetricsF>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <memory>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pellor {
using namespace ::platform;

using testserver::TestServer;

namespace {

using Rows = std::vector<std::string>;

// The text of a login file for the local machine. One test passes port 1 because it never
// connects.
std::string ProfileFor(uint16_t port)
{
    return "[Login]\nServer=127.0.0.1\nPort=" + std::to_string(port) + "\nID=hero\nPassWord=secret\n";
}

// Hands a record straight to the console with no server in between. HandleRecord takes a writable,
// zero-ended buffer, so the text is copied first, and the copy lives only for this call.
void Feed(ConsoleDlg& dlg, const std::string& text)
{
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    dlg.HandleRecord(bytes.data());
}

// Pictures go beside the test program, inside the build folder.
void SavePicture(QWidget& widget, const std::string& name)
{
    // Saving a picture does not create its folder. The path is relative, so it depends on the
    // directory the program runs in.
    QDir().mkpath(QStringLiteral("pictures"));
    const QString path = QStringLiteral("pictures/") + QString::fromStdString(name) + QStringLiteral(".png");
    EXPECT_TRUE(widget.grab().save(path, "PNG")) << path.toStdString();
}

// Finds an item by its caption at any depth of the menu bar. Entries that open a submenu are
// passed over, because triggering one would run no command. Gives null when nothing matches, so
// callers check first.
QAction* MenuAction(ConsoleDlg& dlg, const char* gbkLabel)
{
    const QString label = QtText::FromGbk(gbkLabel);
    for (QAction* action : dlg.MenuBar->findChildren<QAction*>())
        if (action->text() == label && !action->menu())
            return action;
    return nullptr;
}

// A console that knows its own character: sheet, carried items, skills and
// a spell, and a scene with two people.
class ConsoleControls : public ::testing::Test {
protected:
    ConsoleDlg& OpenKnown()
    {
        ConsoleDlg& dlg = fx.Open();
        dlg.Timers().KillAll();
        // The greeting comes first, as it tells the console its own id, 812. Later records use
        // that id to say what is carried and whose skills are meant.
        Feed(dlg, "&C=18&M=测试服&R=61&V=1.0&U=812");
        Feed(dlg, "&C=15&o=hero&p=英雄&t=江湖新人&b=30&a=18&q=男&r=剑客&master=风清扬&v=200&exp=1200&nex=3000");
        Feed(dlg, "&C=10&N=扬州广场&R=100");
        // E names the place: 100 puts 41 and 42 in the room, while 812 puts 60 and 61 with the
        // player.
        Feed(dlg, "&C=11&E=100&T=41");
        Feed(dlg, "&C=17&O=41&N=店小二&I=xiao er");
        Feed(dlg, "&C=11&E=100&T=42");
        Feed(dlg, "&C=17&O=42&N=Bandit&I=bandit");
        Feed(dlg, "&C=11&E=812&T=60");
        Feed(dlg, "&C=17&O=60&N=长剑&I=long sword");
        Feed(dlg, "&C=11&E=812&T=61");
        Feed(dlg, "&C=17&O=61&N=铜钱&I=coin&a=120");
        Feed(dlg, "&C=13&T=812&S=sword&L=50&P=1200&K=1");
        Feed(dlg, "&C=13&T=812&S=dodge&L=7&P=30");
        Feed(dlg, "&C=16&S=sword&N=基本剑法&s=1");
        Feed(dlg, "&C=16&S=dodge&N=基本轻功");
        // The spell belongs to sword, so the skills tab lists it under that skill's name, as
        // 基本剑法之快剑.
        Feed(dlg, "&C=28&S=sword&M=slash&N=快剑&R=30&A=2");
        return dlg;
    }
    // A console on the stand-in server, its timers stopped: nothing
    // connects before the test says so.
    ConsoleDlg& OpenOnServer()
    {
        // A fatal assertion is allowed only in functions that return nothing, so this helper uses
        // EXPECT and goes on after a failure.
        EXPECT_TRUE(server.Start());
        linked = std::make_unique<ConsoleFixture>(ProfileFor(server.Port()));
        ConsoleDlg& dlg = linked->Open();
        dlg.Timers().KillAll();
        return dlg;
    }
    void Show(ConsoleDlg& dlg)
    {
        dlg.show();
        // Waits until the window has its final width, so that pictures and rows are taken from a
        // finished layout.
        ASSERT_TRUE(SpinUntil([&] { return dlg.isVisible() && dlg.width() == 801; }));
    }

    // For tests without a server. Those that need one use linked, which is declared after server
    // and therefore destroyed before it.
    ConsoleFixture fx;
    TestServer server;
    std::unique_ptr<ConsoleFixture> linked;
};

struct TabCase {
    int radio;
    const char* picture;
    const char* firstRow;
};

TEST_F(ConsoleControls, EachTabRadioShowsItsViewInTheSideList)
{
    ConsoleDlg& dlg = OpenKnown();
    Show(dlg);
    // The scene tab comes last, so its radio is clicked while another one is checked and really
    // has to switch.
    const TabCase cases[] = {
        {1, "side-tab-carried", "英雄携带："},
        {2, "side-tab-sheet", "江湖新人 英雄(hero)"},
        {3, "side-tab-skills", "技能信息"},
        {0, "side-tab-scene", "场景：扬州广场 (双击目标菜单)"},
    };
    for (const TabCase& c : cases) {
        SCOPED_TRACE(c.picture);
        dlg.tabRadios_[c.radio]->click();
        EXPECT_EQ(dlg.SideTab, c.radio);
        const Rows rows = Shown(*dlg.SideListView);
        ASSERT_FALSE(rows.empty());
        // The expected text is only the start of the row, since the full row may say more.
        EXPECT_EQ(rows[0].rfind(c.firstRow, 0), 0u) << rows[0];
        // The widget shows what the list holds, each row on one line.
        ASSERT_EQ(rows.size(), dlg.SideList.RowTexts.size());
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A row's text may hold line breaks that the widget does not show, so they are taken
            // out before comparing.
            std::string oneLine = dlg.SideList.RowTexts[i];
            oneLine.erase(std::remove(oneLine.begin(), oneLine.end(), '\n'), oneLine.end());
            EXPECT_EQ(rows[i], oneLine);
        }
        SavePicture(dlg, std::string("console-") + c.picture);
    }
    dlg.tabRadios_[1]->click();
    const Rows carried = Shown(*dlg.SideListView);
    EXPECT_NE(std::find(carried.begin(), carried.end(), "长剑"), carried.end());
    EXPECT_NE(std::find(carried.begin(), carried.end(), "数量120的铜钱"), carried.end());
    dlg.tabRadios_[3]->click();
    const Rows skills = Shown(*dlg.SideListView);
    EXPECT_NE(std::find(skills.begin(), skills.end(), "基本剑法之快剑"), skills.end());
    // The name part is 17 bytes, filled up to 30, and 50 is set in three places: 13 + 1 makes the
    // 14 spaces.
    EXPECT_NE(std::find(skills.begin(), skills.end(), "*)基本剑法(sword)              50/1200"), skills.end());
}

TEST_F(ConsoleControls, SilentModeFreezesOnlyTheSceneTab)
{
    ConsoleDlg& dlg = OpenKnown();
    // Set directly and not through the menu, so the tab clicks below have to apply it themselves.
    dlg.Engine->SilentEnabled = true;
    dlg.tabRadios_[2]->click();
    EXPECT_FALSE(dlg.SideList.Frozen);
    EXPECT_GT(dlg.SideListView->count(), 0);
    dlg.tabRadios_[0]->click();
    EXPECT_TRUE(dlg.SideList.Frozen);
    // The widget is empty, yet the row text read next is still there: freezing stops the display
    // and not the list behind it.
    EXPECT_EQ(dlg.SideListView->count(), 0);
    // The list still follows the scene while it is not shown.
    EXPECT_EQ(dlg.SideList.GetRowText(0), "场景：扬州广场 (双击目标菜单)");
}

TEST_F(ConsoleControls, TheTrayIconTurnsConnectedOnTheGreetingNotOnTheConnect)
{
    ConsoleDlg& dlg = OpenOnServer();
    ASSERT_NE(dlg.TrayIcon, nullptr);
    // Icons have no comparison of their own. Copies of one icon share a cache key, so equal keys
    // mean the tray shows the application's icon.
    auto connected = [&] { return dlg.TrayIcon->Icon().cacheKey() == dlg.AppIcon.cacheKey(); };
    EXPECT_FALSE(connected());
    ASSERT_NE(dlg.ConnectAndLogin(), 0);
    ASSERT_TRUE(server.WaitForLine("^login "));
    // Connected, but the server has not spoken yet.
    SpinUntil([] { return false; }, 50);
    EXPECT_FALSE(connected());
    ASSERT_TRUE(server.SendRecord("&C=18&M=测试服&R=61&V=1.0&U=812"));
    ASSERT_TRUE(SpinUntil(connected));
    server.CloseConnections();
    ASSERT_TRUE(SpinUntil([&] { return !connected(); }));
    EXPECT_TRUE(dlg.Socket->Closed);
}

// The kind is used twice: the dialog keeps it in UserListKind, and it is the last number of the
// who request.
struct OnlineCase {
    const char* menu;
    int kind;
    const char* header;
};

TEST_F(ConsoleControls, TheOnlineMenusOpenTheUserListAndAskForTheFirstPage)
{
    ConsoleDlg& dlg = OpenOnServer();
    ASSERT_NE(dlg.ConnectAndLogin(), 0);
    ASSERT_TRUE(server.WaitForLine("^login "));
    ASSERT_TRUE(server.SendRecord("&C=18&M=测试服&R=61&V=1.0&U=812"));
    // The requests below begin with the player's id, so the greeting must have been handled before
    // a menu is used.
    ASSERT_TRUE(SpinUntil([&] { return dlg.Player.Id == 812; }));
    Show(dlg);
    const OnlineCase cases[] = {
        {"在线玩家", 0, "当前在线玩家2人(第1/1页)"},
        {"门派在线", 1, "当前门派玩家2人(第1/1页)"},
        {"帮派在线", 2, "当前帮派玩家2人(第1/1页)"},
    };
    // Where to search the server's log from, starting behind the login line. It moves past each
    // line found, so a request from an earlier round cannot pass for one of this round.
    std::size_t line = 1;
    for (const OnlineCase& c : cases) {
        SCOPED_TRACE(c.menu);
        QAction* item = MenuAction(dlg, c.menu);
        ASSERT_NE(item, nullptr);
        Rows shown;
        bool sawDialog = false;
        // Runs inside the dialog's own loop; closes it in any case.
        QTimer::singleShot(0, &dlg, [&] {
            // The server sends no user records here. They are fed in by hand: first the two ids,
            // then the details of each.
            OnlineUsersDlg* open = dlg.OnlineDlg;
            if (open) {
                sawDialog = open->isVisible() && open->isModal() && open->UserListKind == c.kind;
                Feed(dlg, "&C=33&n=2&i0=901&i1=902");
                Feed(dlg, "&C=34&U=901&r=[大侠]&t=剑客&N=令狐冲&I=linghu");
                Feed(dlg, "&C=34&U=902&r=[新手]&t=&N=Tom&I=tom");
                shown = Shown(*open->UserList);
                SavePicture(*open, "online-users-kind" + std::to_string(c.kind));
                open->LeaveButton->click();
            }
        });
        // A way out if the first handler did not close the dialog. Without it, trigger would never
        // return and the test would hang.
        QTimer::singleShot(5000, &dlg, [&] {
            if (dlg.OnlineDlg)
                dlg.OnlineDlg->reject();
        });
        // Blocks until the dialog is closed. The handlers may therefore use this round's locals by
        // reference.
        item->trigger();
        EXPECT_EQ(dlg.OnlineDlg, nullptr);
        EXPECT_TRUE(sawDialog);
        ASSERT_EQ(shown.size(), 6u);
        EXPECT_EQ(shown[0], c.header);
        EXPECT_EQ(shown[4], "[大侠]剑客                            令狐冲(linghu)");
        // This user has no title, so four more spaces stand where 剑客 takes four bytes above, and
        // the names begin in the same column.
        EXPECT_EQ(shown[5], "[新手]                                Tom(tom)");
        // The first page from the own id, then the details: the first from
        // the own id, each further one as its own line.
        for (const std::string& pattern :
             {"^812 who 0 0 " + std::to_string(c.kind) + "$", std::string("^812 downloaduser 901$"),
              std::string("^0 downloaduser 902$")}) {
            SCOPED_TRACE(pattern);
            ASSERT_TRUE(server.WaitForLine(pattern, TestServer::Millis(3000), line));
            // Starting the next search one line further on also checks the order: who, then 901,
            // then 902.
            line = std::size_t(server.FindLine(pattern, line)) + 1;
        }
    }
}

TEST_F(ConsoleControls, TheLoginFileMenuSavesThePasswordEnciphered)
{
    struct {
        const char* name;
        bool writable;
        const char* box;
    } cases[] = {{"saved", true, "加密成功"}, {"unwritable", false, "加密失败"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ConsoleFixture own(ProfileFor(1));
        ASSERT_TRUE(own.profile.Load());
        // The path is changed after loading, so the profile is complete and only the saving fails,
        // because the folder does not exist.
        if (!c.writable)
            own.profile.SetPath(TextCodec::Utf8ToGbk(own.folder.File("missing/hero.ini")));
        ConsoleDlg& dlg = own.Open(false);
        dlg.Timers().KillAll();
        QAction* item = MenuAction(dlg, "登录文件加密");
        ASSERT_NE(item, nullptr);
        item->trigger();
        ASSERT_EQ(own.boxes.boxes.size(), 1u);
        EXPECT_EQ(own.boxes.boxes[0].text, c.box);
        if (c.writable) {
            const std::string file = TempFolder::Read(own.profilePath);
            // The password must not be left in the file in plain text.
            EXPECT_EQ(file.find("secret"), std::string::npos);
            EXPECT_NE(file.find("PassWord=\x80\x7F"), std::string::npos);
            // A fresh profile reads the saved file, which shows that the password can be recovered
            // and not merely that it was changed.
            LoginProfile again(TextCodec::Utf8ToGbk(own.profilePath));
            ASSERT_TRUE(again.Load());
            EXPECT_EQ(again.Password, "secret");
        }
    }
}

TEST_F(ConsoleControls, ByteWidthColumnsLineUpInTheConsoleAndTheLists)
{
    ConsoleDlg& dlg = OpenKnown();
    Show(dlg);
    // Rows of the fight view's and the skills view's formats, Chinese and Latin.
    const Rows rows = {
        FormatText("%-14s%-7d%-5d%d", "英雄<打坐中>", 100, 3, 50),
        FormatText("%-14s%-7d%-5d%s", "Bandit", 7, 12, "未知"),
        FormatText("%-14s%-7d%-5d%s", "店小二", 1, 0, "未知"),
        FormatText("%-30s%3d/%d", "*)基本剑法(sword)", 50, 1200),
        FormatText("%-30s%3d/%d", "  dodge-basic(dodge)", 7, 30),
    };
    for (const std::string& row : rows)
        dlg.Print(row + "\n", true);
    const QFontMetricsF metrics(dlg.Output->document()->defaultFont());
    const qreal byte = metrics.horizontalAdvance(QStringLiteral("x"));
    // With a width of zero the comparisons below would mean nothing.
    ASSERT_GT(byte, 0);
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        // Every prefix is as wide as its bytes.
        for (std::size_t cut : {14u, 21u, 30u}) {
            if (cut > row.size())
                continue;
            SCOPED_TRACE("first " + std::to_string(cut) + " bytes");
            // Columns are padded by bytes, so a two-byte Chinese character has to be as wide as
            // two Latin letters. Half a pixel is allowed for rounding.
            EXPECT_NEAR(metrics.horizontalAdvance(QtText::FromGbk(row.substr(0, cut))), byte * double(cut), 0.5);
        }
    }
    for (QWidget* list : {static_cast<QWidget*>(dlg.SideListView), static_cast<QWidget*>(dlg.ExitListView)}) {
        SCOPED_TRACE(list == dlg.SideListView ? "side list" : "exits list");
        const QFontMetricsF listMetrics(list->font());
        EXPECT_NEAR(listMetrics.horizontalAdvance(QStringLiteral("中")),
                    2 * listMetrics.horizontalAdvance(QStringLiteral("x")), 0.5);
    }
    // The fight view with three fighters, in the same font.
    Feed(dlg, "&C=10&N=擂台&R=7&F=1");
    Feed(dlg, "&C=11&E=7&T=44&tea=1&ap=3&sta=70");
    Feed(dlg, "&C=17&O=44&N=强盗");
    Feed(dlg, "&C=11&E=7&T=45&tea=1&ap=12&sta=7");
    Feed(dlg, "&C=17&O=45&N=Bandit");
    // The fight view is only drawn here. Nothing but the saving of the picture is checked.
    SavePicture(dlg, "console-columns");
}

} // namespace

}  // namespace pellor
