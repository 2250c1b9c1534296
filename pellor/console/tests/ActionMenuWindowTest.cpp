// The action menu's window and input dialog on the console, and the menu
// against the stand-in server: what a click sends, byte for byte.
#include "pellor/actionmenu/ActionMenu.h"
#include "pellor/console/ActionMenuWindow.h"
#include "pellor/console/InputDlg.h"
#include "pellor/console/tests/ConsoleTestSupport.h"
#include "testserver/TestServer.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <atomic>
#include <thread>

namespace pellor {

using testserver::TestServer;

namespace {

using Lines = std::vector<std::string>;

ActionMenuWindow& WindowOf(ConsoleDlg& dlg)
{
    return *dynamic_cast<ActionMenuWindow*>(dlg.ActionPopup->View());
}

void Mouse(QWidget& w, QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods = {})
{
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(at), QPointF(w.mapToGlobal(at)), button, held, mods);
    QApplication::sendEvent(&w, &event);
}

void Click(QWidget& w, QPoint at, Qt::MouseButton button = Qt::LeftButton)
{
    Mouse(w, QEvent::MouseButtonPress, button, at);
    Mouse(w, QEvent::MouseButtonRelease, button, at);
}

void Wheel(QWidget& w, int delta, Qt::KeyboardModifiers mods)
{
    QWheelEvent event(QPointF(30, 30), QPointF(w.mapToGlobal(QPoint(30, 30))), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
    QApplication::sendEvent(&w, &event);
}

// The middle of an item's row.
QPoint RowPoint(const ActionMenu& menu, int row)
{
    return QPoint(menu.ZoomStep + 30, menu.TopOffset + row * menu.LineHeight + menu.LineHeight / 2);
}

int RowOf(const ActionMenu& menu, const std::string& text)
{
    for (std::size_t i = 0; i < menu.ItemTexts.size(); ++i)
        if (menu.ItemTexts[i] == text)
            return static_cast<int>(i);
    return -1;
}

// Answers the next input dialog: types the text and presses the button.
struct DialogAnswer {
    std::string caption;
    bool allVisible = false;
    bool answered = false;
};
void AnswerNextDialog(DialogAnswer& seen, const std::string& text, int button)
{
    auto* poll = new QTimer;
    auto tries = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, poll, [poll, tries, &seen, text, button] {
        auto* dialog = dynamic_cast<InputDlg*>(QApplication::activeModalWidget());
        if (!dialog) {
            if (++*tries > 300)
                poll->deleteLater();
            return;
        }
        seen.caption = QtText::ToGbk(dialog->windowTitle());
        seen.allVisible = dialog->AllButton->isVisible();
        seen.answered = true;
        dialog->Edit->setText(QtText::FromGbk(text));
        if (button == InputDlg::kOk)
            dialog->OkButton->click();
        else if (button == InputDlg::kAll)
            dialog->AllButton->click();
        else
            dialog->CancelButton->click();
        poll->deleteLater();
    });
    poll->start(10);
}

// Pictures go beside the test program, inside the build folder.
void SaveBeside(ConsoleDlg& dlg, QWidget& menu, const std::string& name)
{
    const QRect console = dlg.frameGeometry();
    const QRect pop = menu.geometry();
    const QRect all = console.united(pop);
    QImage picture(all.size(), QImage::Format_RGB32);
    picture.fill(Qt::darkGray);
    QPainter painter(&picture);
    painter.drawPixmap(dlg.geometry().topLeft() - all.topLeft(), dlg.grab());
    painter.drawPixmap(pop.topLeft() - all.topLeft(), menu.grab());
    painter.end();
    QDir().mkpath(QStringLiteral("pictures"));
    const QString path = QStringLiteral("pictures/") + QString::fromStdString(name) + QStringLiteral(".png");
    EXPECT_TRUE(picture.save(path, "PNG")) << path.toStdString();
}

const char* const kWorld =
        "send &C=18&M=测试服&R=61&V=1.0&U=812\n"
        "send &C=15&o=hero&p=英雄&b=30&a=18&q=男\n"
        "send &C=10&N=扬州广场&R=100\n"
        "send &C=11&E=100&T=42\n"
        "send &C=17&O=42&N=店小二&I=xiao er&v=1&b=1\n"
        "send &C=11&E=100&T=43&u=1\n"
        "send &C=17&O=43&N=路人甲&I=luren\n"
        "send &C=11&E=812&T=60\n"
        "send &C=17&O=60&N=长剑&I=long sword\n"
        "send &C=11&E=812&T=61\n"
        "send &C=17&O=61&N=铜钱&I=coin&a=120\n"
        "send &C=13&T=812&S=sword&L=50&P=100\n"
        "send &C=13&T=812&S=huashan-jian&L=40&P=9&M=sword&E=1\n"
        "send &C=16&S=sword&N=基本剑法\n"
        "send &C=16&S=huashan-jian&N=华山剑法&E=sword\n"
        "send &C=19&M=完\n";

class ActionMenuOnConsole : public ::testing::Test {
protected:
    ConsoleDlg& OpenOnServer()
    {
        EXPECT_TRUE(server.Start());
        std::string error;
        EXPECT_TRUE(server.LoadScenarioGbk(std::string("expect ^login\n") + kWorld, &error)) << error;
        fx = std::make_unique<ConsoleFixture>("[Login]\nServer=127.0.0.1\nPort=" + std::to_string(server.Port()) +
                                              "\nID=hero\nPassWord=secret\n");
        ConsoleDlg& dlg = fx->Open();
        dlg.Timers().KillAll();
        dlg.show();
        EXPECT_TRUE(SpinUntil([&] { return dlg.isVisible(); }));
        EXPECT_NE(dlg.ConnectAndLogin(), 0);
        EXPECT_TRUE(SpinUntil([&] { return fx->OutputText().find("完\n") != std::string::npos; }));
        return dlg;
    }
    // What the side list does when a row is chosen and double-clicked.
    void Target(ConsoleDlg& dlg, int64_t id)
    {
        dlg.TargetId = id;
        dlg.MenuHooks->BuildForTarget();
        dlg.MenuHooks->Show();
    }
    bool Sent(const std::string& pattern)
    {
        return server.WaitForLine(pattern, std::chrono::milliseconds(3000)).has_value();
    }

    TestServer server;
    std::unique_ptr<ConsoleFixture> fx;
};

TEST_F(ActionMenuOnConsole, ClicksSendTheirLinesToTheServer)
{
    ConsoleDlg& dlg = OpenOnServer();
    ASSERT_TRUE(dlg.ActionPopup);
    ASSERT_EQ(dlg.MenuHooks, dlg.ActionPopup.get());
    ActionMenu& menu = *dlg.ActionPopup;
    ActionMenuWindow& window = WindowOf(dlg);
    EXPECT_FALSE(window.isVisible()); // hidden from the start

    Target(dlg, 42);
    ASSERT_TRUE(SpinUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(menu.MenuTitle, "店小二");
    const QRect owner = dlg.frameGeometry();
    EXPECT_EQ(window.geometry(), QRect((owner.left() + owner.width()) / 2 + owner.left() / 2 - 100,
                                       owner.top() + 70, 240, int(menu.ItemTexts.size()) * 16 + 50));
    // The first row lit under the cursor, as the picture shows it.
    Mouse(window, QEvent::MouseMove, Qt::NoButton, RowPoint(menu, 1));
    EXPECT_EQ(menu.HoverIndex, 1);
    SaveBeside(dlg, window, "action-menu-beside-console");

    // An action: the sell list, then a thing to sell, straight to the server.
    Click(window, RowPoint(menu, RowOf(menu, "向店小二出售")));
    EXPECT_EQ(menu.MenuTitle, "卖给店小二东西");
    EXPECT_EQ(menu.ItemTexts, (Lines{"数量120的铜钱", "长剑"})); // last carried first
    Click(window, RowPoint(menu, RowOf(menu, "长剑")));
    EXPECT_TRUE(Sent("^812 sell 42 60 99$"));
    EXPECT_TRUE(menu.SellMenuOpen());

    // A right click in a submenu comes back to the top level, still shown.
    Click(window, QPoint(100, 100), Qt::RightButton);
    EXPECT_EQ(menu.MenuTitle, "店小二");
    EXPECT_FALSE(menu.SubmenuOpen());
    EXPECT_TRUE(window.isVisible());

    // Goods and an amount through the input dialog.
    Click(window, RowPoint(menu, RowOf(menu, "给店小二物品")));
    ASSERT_EQ(menu.MenuTitle, "给店小二物品");
    DialogAnswer asked;
    AnswerNextDialog(asked, "50", InputDlg::kOk);
    Click(window, RowPoint(menu, RowOf(menu, "数量120的铜钱")));
    EXPECT_TRUE(asked.answered);
    EXPECT_EQ(asked.caption, "输入数字");
    EXPECT_TRUE(asked.allVisible);
    EXPECT_TRUE(Sent("^812 give 61 to 42 50$"));
    EXPECT_EQ(menu.MenuTitle, "店小二"); // a give goes back to the top level

    // 全部 at the banker deposits every coin carried.
    DialogAnswer all;
    AnswerNextDialog(all, "", InputDlg::kAll);
    Click(window, RowPoint(menu, RowOf(menu, "存款")));
    EXPECT_TRUE(Sent("^812 deposit 42 120$"));

    // A cancelled prompt sends nothing and leaves the list as it was.
    const std::size_t before = server.Received().size();
    DialogAnswer cancelled;
    AnswerNextDialog(cancelled, "7", InputDlg::kCancel);
    Click(window, RowPoint(menu, RowOf(menu, "取款")));
    EXPECT_TRUE(cancelled.answered);
    EXPECT_EQ(menu.MenuTitle, "店小二");

    // The own character: a setting goes to the server, a practice line to
    // the interpreter, which adds the ids in front when it sends it.
    Target(dlg, 812);
    Click(window, RowPoint(menu, RowOf(menu, "设置环境参数")));
    DialogAnswer wimpy;
    AnswerNextDialog(wimpy, "30", InputDlg::kOk);
    Click(window, RowPoint(menu, RowOf(menu, "设置逃跑系数")));
    EXPECT_EQ(wimpy.caption, "输入逃跑系数");
    EXPECT_TRUE(Sent("^812 set 0 wimpy 30$"));
    EXPECT_EQ(server.FindLine("withdraw", before), -1);

    Click(window, RowPoint(menu, RowOf(menu, "练习技能")));
    ASSERT_EQ(menu.MenuTitle, "练习技能");
    const int practice = RowOf(menu, "□基本剑法     50级   100点");
    ASSERT_GE(practice, 0) << ::testing::PrintToString(menu.ItemTexts);
    Click(window, RowPoint(menu, practice));
    EXPECT_TRUE(Sent("^812 practice \\d+ huashan-jian$"));
    EXPECT_EQ(menu.MenuTitle, "练习技能"); // practice keeps the list

    // A right click at the top level hides the window.
    Click(window, QPoint(100, 100), Qt::RightButton);
    Click(window, QPoint(100, 100), Qt::RightButton);
    EXPECT_FALSE(window.isVisible());
}

TEST_F(ActionMenuOnConsole, PressAndReleaseMustBothBeOnARow)
{
    ConsoleDlg& dlg = OpenOnServer();
    ActionMenu& menu = *dlg.ActionPopup;
    ActionMenuWindow& window = WindowOf(dlg);
    Target(dlg, 0);
    ASSERT_EQ(menu.ItemCommands[1], "/look");
    // Released outside the rows: nothing runs.
    Mouse(window, QEvent::MouseButtonPress, Qt::LeftButton, RowPoint(menu, 1));
    EXPECT_TRUE(menu.ButtonPressed);
    Mouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(5, RowPoint(menu, 1).y()));
    EXPECT_FALSE(menu.ButtonPressed);
    // Released on a row without a press inside the window: nothing runs.
    Mouse(window, QEvent::MouseButtonRelease, Qt::LeftButton, RowPoint(menu, 1));
    EXPECT_FALSE(server.WaitForLine("^812 look", std::chrono::milliseconds(300)).has_value());
    Click(window, RowPoint(menu, 1));
    EXPECT_TRUE(Sent("^812 look"));
    // One press and release on a row ran it once.
    EXPECT_EQ(server.FindLine("^812 look", std::size_t(server.FindLine("^812 look") + 1)), -1);
}

TEST_F(ActionMenuOnConsole, TypedClickChoosesAMenuRow)
{
    ConsoleDlg& dlg = OpenOnServer();
    ActionMenu& menu = *dlg.ActionPopup;
    Target(dlg, 0);
    ASSERT_EQ(menu.ItemCommands[1], "/look");
    // A number past the last row runs nothing.
    dlg.ExecuteCommand("!click(" + std::to_string(menu.GetItemCount() + 1) + ")", 0);
    EXPECT_FALSE(server.WaitForLine("^812 look", std::chrono::milliseconds(300)).has_value());
    dlg.ExecuteCommand("!click(2)", 0);
    EXPECT_TRUE(Sent("^812 look"));
}

TEST_F(ActionMenuOnConsole, WheelZoomsWithCtrlAndMovesWithout)
{
    ConsoleDlg& dlg = OpenOnServer();
    ActionMenu& menu = *dlg.ActionPopup;
    ActionMenuWindow& window = WindowOf(dlg);
    Target(dlg, 42);
    const QRect start = window.geometry();
    Wheel(window, 120, Qt::ControlModifier);
    EXPECT_EQ(menu.ZoomStep, 2);
    EXPECT_EQ(window.width(), 17 * 16);
    EXPECT_EQ(window.height(), int(menu.ItemTexts.size()) * 18 + 42 + 10);
    Wheel(window, -120, Qt::ControlModifier);
    EXPECT_EQ(window.geometry(), start);

    // Without Ctrl the window moves 20 pixels, its left edge kept.
    Wheel(window, 120, Qt::NoModifier);
    EXPECT_EQ(window.geometry(), start.translated(0, -20));
    Wheel(window, -120, Qt::NoModifier);
    Wheel(window, -120, Qt::NoModifier);
    EXPECT_EQ(window.geometry(), start.translated(0, 20));
    EXPECT_EQ(menu.ZoomStep, 0);

    // Moving the console brings the menu back beside it.
    dlg.move(dlg.pos() + QPoint(40, 30));
    ASSERT_TRUE(SpinUntil([&] { return window.geometry().topLeft() == start.topLeft() + QPoint(40, 30); }, 2000))
            << window.geometry().x() << "," << window.geometry().y();

    // Minimising the console takes the menu away with it.
    dlg.setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(SpinUntil([&] { return !window.isVisible(); }, 2000));
}

TEST_F(ActionMenuOnConsole, AWorkerThreadsChoiceRunsOnTheUiThread)
{
    ConsoleDlg& dlg = OpenOnServer();
    Target(dlg, 0);
    std::atomic<bool> done{false};
    bool chosen = false;
    std::string title;
    std::thread worker([&] {
        chosen = dlg.ActionPopup->ChooseItem(2);
        title = dlg.ActionPopup->GetTitle();
        done = true;
    });
    EXPECT_TRUE(SpinUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_TRUE(chosen);
    EXPECT_EQ(title, "扬州广场");
    // The interpreter ran it on the window's thread and sent it.
    EXPECT_TRUE(Sent("^812 look"));
}

TEST(InputDialog, ButtonsByModeAndHowItEnds)
{
    TestApp();
    for (const char* mode : {"$1", "", "$2"}) {
        SCOPED_TRACE(mode);
        InputDlg dialog;
        dialog.SetCaptionAndMode(mode, "输入数字");
        dialog.show();
        ASSERT_TRUE(SpinUntil([&] { return dialog.isVisible(); }));
        EXPECT_EQ(QtText::ToGbk(dialog.windowTitle()), "输入数字");
        EXPECT_TRUE(dialog.OkButton->isVisible());
        EXPECT_TRUE(dialog.CancelButton->isVisible());
        EXPECT_EQ(dialog.AllButton->isVisible(), std::string(mode) != "$2");
        EXPECT_EQ(dialog.focusWidget(), dialog.Edit);
        dialog.hide();
    }
    struct Case {
        const char* name;
        int button;
        int code;
        int result;
    };
    const Case cases[] = {{"ok", InputDlg::kOk, QDialog::Accepted, 1},
                          {"all reads the text too", InputDlg::kAll, QDialog::Accepted, 2},
                          {"cancel", InputDlg::kCancel, QDialog::Rejected, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InputDlg dialog;
        dialog.SetCaptionAndMode("$1", "输入数字");
        DialogAnswer seen;
        AnswerNextDialog(seen, "abc 12", c.button);
        EXPECT_EQ(dialog.exec(), c.code);
        EXPECT_EQ(dialog.Result, c.result);
        if (c.result != 0) {
            EXPECT_EQ(dialog.InputText, "abc 12"); // not held to digits
        }
    }
    // The close box ends it as a cancel.
    InputDlg dialog;
    QTimer::singleShot(50, &dialog, [&] { dialog.close(); });
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    EXPECT_EQ(dialog.Result, 0);
}

} // namespace

}  // namespace pellor
