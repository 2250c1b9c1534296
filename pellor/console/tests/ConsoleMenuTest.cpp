// The console's menu bar: its menus and items in order, which items carry a
// check mark, the separator of 功能; 关于 with and without a file version,
// and F1 for the help contents. Pictures of the bar and of an open menu go to
// pictures/ for a look.
#include "pellor/console/ConsoleEngine.h"
#include "pellor/console/tests/ConsoleTestSupport.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QWindow>

#include <string>
#include <vector>

namespace pellor {

namespace {

using Strings = std::vector<std::string>;

// "-" for a separator; a trailing "*" marks an item that carries a check mark;
// a trailing ">" a popup.
Strings Entries(const QList<QAction*>& actions)
{
    Strings entries;
    for (const QAction* action : actions) {
        if (action->isSeparator()) {
            entries.push_back("-");
            continue;
        }
        // Expected names are compared byte for byte with GBK text, so the action's text is
        // converted first.
        std::string entry = QtText::ToGbk(action->text());
        // The popup mark is added before the check mark, so an item with both would read "name>*".
        if (action->menu())
            entry += ">";
        if (action->isCheckable())
            entry += "*";
        entries.push_back(entry);
    }
    return entries;
}

// Looks only at actions that open a popup: a plain bar item such as 热键 gives nullptr even when its
// title matches, so callers assert on the result before using it.
QMenu* MenuNamed(QMenuBar* bar, const std::string& title)
{
    for (QAction* action : bar->actions())
        if (action->menu() && QtText::ToGbk(action->text()) == title)
            return action->menu();
    return nullptr;
}

// Creates pictures/ under the working directory when it is absent and renders the widget itself,
// not the screen. A picture that cannot be written fails the calling test without ending it.
void SavePicture(QWidget* widget, const std::string& name)
{
    QDir().mkpath(QStringLiteral("pictures"));
    EXPECT_TRUE(widget->grab().save(QStringLiteral("pictures/") + QString::fromStdString(name) + ".png"));
}

class ConsoleMenu : public ::testing::Test {
protected:
    // The timers are stopped right after opening, so no start-up step prints or connects while a
    // test looks at the menus.
    void SetUp() override { fx.Open().Timers().KillAll(); }
    ConsoleDlg& Dlg() { return *fx.dialog; }
    ConsoleFixture fx;
};

TEST_F(ConsoleMenu, TheBarHoldsItsMenusInOrderAndOnlyModesCarryMarks)
{
    QMenuBar* bar = Dlg().MenuBar;
    // 队长模式 and 热键 have no ">" because they are direct actions of the bar, which is why the table
    // below leaves them out.
    EXPECT_EQ(Entries(bar->actions()), (Strings{"游戏>", "系统工具>", "帮助>", "队长模式", "脚本>", "功能>", "热键"}));
    const struct {
        const char* menu;
        Strings items;
    } menus[] = {
        {"游戏", {"重新连接", "退出"}},
        {"系统工具", {"清屏", "记录*", "在线玩家", "门派在线", "帮派在线"}},
        {"帮助", {"命令帮助", "关于", "登录文件加密"}},
        {"脚本", {"打开脚本", "编辑脚本", "重载脚本", "获取名字ID"}},
        {"功能", {"触发*", "循环*", "计算*", "防掉*", "清屏*", "-", "防卡*", "静默*"}},
    };
    for (const auto& m : menus) {
        SCOPED_TRACE(m.menu);
        QMenu* menu = MenuNamed(bar, m.menu);
        // Ends the whole test, not just this round, because the next line dereferences the menu.
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(Entries(menu->actions()), m.items);
    }
}

// 队长模式 and 热键 change the caption's marks, never a check mark, however
// they are chosen.
TEST_F(ConsoleMenu, TheTopLevelSwitchesShowInTheCaptionOnly)
{
    // Each switch is triggered twice: the first adds its mark to the caption, the second takes it
    // away, so the next round starts from a plain caption.
    for (int id : {ConsoleDlg::kMenuLeaderMode, ConsoleDlg::kMenuHotKeys}) {
        SCOPED_TRACE(id);
        const std::string mark = id == ConsoleDlg::kMenuLeaderMode ? " <队>" : " <热>";
        Dlg().MenuAction(id)->trigger();
        EXPECT_TRUE(Contains(QtText::ToGbk(Dlg().windowTitle()), mark));
        EXPECT_FALSE(Dlg().IsMenuItemChecked(id));
        Dlg().MenuAction(id)->trigger();
        EXPECT_FALSE(Contains(QtText::ToGbk(Dlg().windowTitle()), mark));
    }
}

TEST_F(ConsoleMenu, PicturesOfTheBarAndAnOpenMenu)
{
    Dlg().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dlg(), 2000));
    // Chosen before either picture is taken, so both show the window after 触发 was switched.
    Dlg().OnMenuCommand(ConsoleDlg::kMenuTriggers);
    SavePicture(Dlg().MenuBar, "console-menu-bar");
    QMenu* modes = MenuNamed(Dlg().MenuBar, "功能");
    ASSERT_NE(modes, nullptr);
    // popup() returns at once, where exec() would block here until the menu closed.
    modes->popup(Dlg().mapToGlobal(QPoint(200, 20)));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(modes, 2000));
    SavePicture(modes, "console-menu-modes");
    modes->hide();
}

TEST_F(ConsoleMenu, AboutShowsTheFileVersionWhenThereIsOne)
{
    // The version is replaced in each case below; this first makes sure that the dialog had found
    // one by itself.
    ASSERT_TRUE(Dlg().FileVersion.has_value());
    const struct {
        // Only the first number is set off by a dot and the other three are run together without
        // padding: 2, 10, 0, 7 reads V2.1007.
        std::optional<std::array<int, 4>> version;
        const char* shown; // nullptr: no box
    } cases[] = {
        {std::array<int, 4>{1, 2, 3, 4}, "简化客户端V1.234"},
        {std::array<int, 4>{2, 10, 0, 7}, "简化客户端V2.1007"},
        {std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown ? c.shown : "none");
        // The recorder keeps the boxes of earlier rounds, which would spoil the count of one
        // below.
        fx.boxes.boxes.clear();
        Dlg().FileVersion = c.version;
        Dlg().MenuAction(ConsoleDlg::kMenuAbout)->trigger();
        if (!c.shown) {
            EXPECT_TRUE(fx.boxes.boxes.empty());
            continue;
        }
        ASSERT_EQ(fx.boxes.boxes.size(), 1u);
        EXPECT_EQ(fx.boxes.boxes[0].text, c.shown);
        EXPECT_EQ(fx.boxes.boxes[0].caption, "Duskvale客户端");
    }
}

// 命令帮助 and F1 print the contents page like any other line.
TEST_F(ConsoleMenu, CommandHelpAndF1ShowTheHelpContents)
{
    const std::string contents = "欢迎查阅帮助文档,本帮助文档分n页,输入help n查询。\n目录：\n";
    Dlg().MenuAction(ConsoleDlg::kMenuCommandHelp)->trigger();
    EXPECT_TRUE(Contains(fx.OutputText(), contents)) << fx.OutputText();

    // Without clearing, the text left by the menu command would satisfy the second check even if
    // F1 did nothing.
    Dlg().OnMenuClearScreen();
    Dlg().show();
    Dlg().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dlg(), 2000));
    Dlg().CommandEdit->setFocus();
    // The key goes to the native window with the command line focused, the way a typed key
    // arrives, so F1 has to work while the user is typing.
    QTest::keyClick(Dlg().windowHandle(), Qt::Key_F1);
    EXPECT_TRUE(Contains(fx.OutputText(), contents)) << fx.OutputText();
    // The matcher gets the lines of the page as well, here its last one without the line feed.
    EXPECT_EQ(fx.automation->matched.back(), "输入help 命令名查阅特定命令的使用方法。");
}

// A route walk ends when 触发 is switched off, not when it is switched on.
TEST(ConsoleTriggersMenu, OnlySwitchingOffEndsARouteWalk)
{
    ConsoleFixture fx;
    ConsoleDlg& dlg = fx.OpenStarted(ConsoleEngine::Factory());
    // The test reads members of the concrete engine, so it needs the real factory; the cast gives
    // null for another engine type.
    auto* engine = dynamic_cast<AutomationEngine*>(dlg.Engine.get());
    ASSERT_NE(engine, nullptr);
    // Puts the engine in the middle of a walk: one step still to go, the route set current, and
    // set 2 as the one to return to.
    auto walk = [&] {
        CommandRecord step;
        step.Msg = "进入树林";
        step.Cmd = {"/go north"};
        engine->Script.RouteSteps.Append(step);
        engine->CurrentSet = AutomationEngine::kRouteSet;
        engine->PreviousSet = 2;
    };
    walk();
    QAction* triggers = dlg.MenuAction(ConsoleDlg::kMenuTriggers);
    ASSERT_FALSE(engine->TriggersEnabled);
    triggers->trigger();
    EXPECT_TRUE(engine->TriggersEnabled);
    EXPECT_TRUE(triggers->isChecked());
    // Switching on leaves the step and the current set untouched.
    EXPECT_EQ(engine->Script.RouteSteps.Count, 1);
    EXPECT_EQ(engine->CurrentSet, AutomationEngine::kRouteSet);

    triggers->trigger();
    EXPECT_FALSE(engine->TriggersEnabled);
    EXPECT_FALSE(triggers->isChecked());
    // Switching off drops the remaining step and brings back PreviousSet, the 2 stored by walk().
    EXPECT_EQ(engine->Script.RouteSteps.Count, 0);
    EXPECT_EQ(engine->CurrentSet, 2);
}

} // namespace

}  // namespace pellor
