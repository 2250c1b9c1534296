#include "kestrin/shell/AmountDlg.h"
#include "kestrin/shell/ChatDlg.h"
#include "kestrin/shell/ClientApp.h"
#include "kestrin/shell/LoginDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/menus/qt/PopupMenuDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/shell/tests/MenuClientFixture.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "platform/text/qt/QtText.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace kestrin {
using namespace ::platform;

namespace {

TEST(MenuEndToEndTest, ActionMenuAndGiveSubMenuSendTheCommand)
{
    MenuClientFixture f("menu_e2e");
    ASSERT_TRUE(f.Start());
    UiSession& s = f.app->Session();
    PopupMenuDlg* popup = f.app->Main()->Popup();
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->isWindow());
    EXPECT_EQ(popup->focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(popup->testAttribute(Qt::WA_ShowWithoutActivating));

    // A click on the waiter: it becomes the selection and its menu opens.
    QLineEdit* edit = f.app->Main()->Chat()->Edit();
    edit->setFocus();
    s.SelectObject(MenuClientFixture::kWaiter);
    s.OpenObjectMenu();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Title(), "店小二");
    EXPECT_TRUE(popup->Paging());
    f.app->Main()->grab().save(QString::fromStdString(ShotPath("kestrin-action-menu.png")));

    // "给店小二物品" opens the list of carried things; no line goes out for it.
    const std::size_t before = f.game.Received().size();
    ASSERT_TRUE(f.ClickRow("给店小二物品"));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Items().size(), 2u);
    EXPECT_EQ(popup->Items()[0].label, "数量3的药丸");
    f.app->Main()->grab().save(QString::fromStdString(ShotPath("kestrin-give-menu.png")));

    // Three pills: the amount prompt asks, and two of them are given.
    int prompts = 0;
    s.runAmountDialog = [&](AmountDlg& dlg) {
        ++prompts;
        dlg.Edit()->setText("2");
        dlg.OnOK();
        return dlg.result();
    };
    ASSERT_TRUE(f.ClickRow("数量3的药丸"));
    EXPECT_EQ(prompts, 1);
    ASSERT_TRUE(f.game.WaitForLine("^812 give 9 to 5 2$", std::chrono::milliseconds(5000), before).has_value());
    EXPECT_EQ(f.game.Received().back().text, "812 give 9 to 5 2");
    EXPECT_EQ(f.game.FindLine("_give", before), -1);
    // The receiver stays the selection; going back gave the panel its action menu again.
    EXPECT_EQ(s.SelectedId(), MenuClientFixture::kWaiter);
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Title(), "店小二");

    // A right click right after the panel appears does not close it; a later one does.
    f.app->Main()->ShowPopup(false, false);
    s.OpenObjectMenu();
    ASSERT_TRUE(popup->isVisible());
    QTest::mouseClick(popup, Qt::RightButton, {}, popup->RowCenter(1));
    EXPECT_TRUE(popup->isVisible());
    f.now += 400;
    QTest::mouseClick(popup, Qt::RightButton, {}, popup->RowCenter(1));
    EXPECT_FALSE(popup->isVisible());

    // The channel button offers the channels; a choice sets the caption, nothing goes out.
    const std::size_t sent = f.game.Received().size();
    f.now += 400;
    f.app->Main()->findChild<QPushButton*>("channelButton")->click();
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->Title(), "频道选择");
    ASSERT_TRUE(f.ClickRow("闲聊频道"));
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(s.ChannelIndex(), 1);
    EXPECT_EQ(QtText::ToGbk(f.app->Main()->findChild<QPushButton*>("channelButton")->text()), "闲聊频道");
    QTest::qWait(50);
    EXPECT_EQ(f.game.Received().size(), sent);
    EXPECT_TRUE(f.game.Failures().empty());
}

}  // namespace

}  // namespace kestrin
