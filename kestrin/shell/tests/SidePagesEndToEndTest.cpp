/*
 * Drives the client's side pages, items panel and trade dialog through the main window while a
 * test game server feeds it records. Every test starts its own client through the fixture, sends
 * records and waits until their effect shows in a widget or in the session before it checks
 * further, because arrival is asynchronous. Two tests then click rows and buttons and check the
 * command lines the server gets back; the third compares page geometry with sizes worked out from
 * the client area. A count of received lines, taken before an action, keeps older lines out of a
 * later search.
 */
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Skill.h"
#include "kestrin/session/model/SkillSpell.h"
#include "kestrin/menus/qt/CMyPropertyPage1.h"
#include "kestrin/menus/qt/CMyPropertyPage2.h"
#include "kestrin/menus/qt/CMyPropertyPage3.h"
#include "kestrin/menus/qt/CPropertyFrame.h"
#include "kestrin/shell/ClientApp.h"
#include "kestrin/menus/qt/ItemExitDlg.h"
#include "kestrin/shell/MainWnd.h"
#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/shell/OutputDlg.h"
#include "kestrin/menus/qt/PopupMenuDlg.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/menus/qt/TradeDlg.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/shell/tests/MenuClientFixture.h"
#include "kestrin/shell/tests/ShellTestApp.h"
#include "kestrin/state/DisplayState.h"
#include "platform/text/qt/QtText.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>

namespace kestrin {
using namespace ::platform;

namespace {

using std::chrono::milliseconds;

// Compares whole row texts, so the padding blanks inside a row count as well.
bool Lists(const RowList* list, const std::string& text)
{
    for (const std::string& t : list->Texts())
        if (t == text)
            return true;
    return false;
}

// Returns the first match, or -1 when the text is absent. QListWidget takes row -1 as "no current
// row", so a caller that selects by text has to be sure the row exists.
int RowOf(const RowList* list, const std::string& text)
{
    const auto texts = list->Texts();
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == text)
            return static_cast<int>(i);
    return -1;
}

void Shot(MenuClientFixture& f, const char* name)
{
    // Handles pending layout and paint events first, so that the picture shows the state just
    // reached.
    QApplication::processEvents();
    f.app->Main()->grab().save(QString::fromStdString(ShotPath(name)));
}

TEST(SidePagesEndToEndTest, PagesFillFromTheServerAndActOnTheirRows)
{
    MenuClientFixture f("pages_e2e");
    ASSERT_TRUE(f.Start());
    UiSession& s = f.app->Session();
    MainWnd* w = f.app->Main();
    CPropertyFrame* side = w->SideFrame();
    ASSERT_NE(side, nullptr);
    // The values checked further down come from here: e, i and g give "HP: 50 / 80(100)", and n=4
    // with m=1 gives five killed, one of them a player.
    ASSERT_TRUE(f.game.SendRecord("&C=15&T=812&p=少侠&o=shao xia&q=男性&r=武士&e=50&i=80&g=100&f=20&h=40&v=100&a=18&b=3&E=20&F=18&G=16&H=22&I=12&J=3&K=9&L=2&exp=500&nex=800&n=4&m=1"));
    ASSERT_TRUE(f.game.SendRecord("&C=16&S=sword&N=基本剑法&E=sword"));
    ASSERT_TRUE(f.game.SendRecord("&C=16&S=taiji-jian&N=太极剑&E=sword&s=1"));
    ASSERT_TRUE(f.game.SendRecord("&C=13&T=812&B=1&S=sword&L=30&P=5&M=taiji-jian"));
    ASSERT_TRUE(f.game.SendRecord("&C=13&T=812&S=taiji-jian&L=40&P=12&E=1"));
    ASSERT_TRUE(f.game.SendRecord("&C=24&R=1001&D=dalu&N=大路&A=north"));
    ASSERT_TRUE(f.game.SendRecord("&C=24&R=1001&D=shulin&N=树林"));
    // The exits are the last records sent. With records handled in order, seeing both means that
    // the character, the skills and the room are in place too.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.CurrentRoom().Exits().size() == 2; }, 8000));

    // Map page: the room's persons and things, newest first; a click opens the waiter's menu.
    CMyPropertyPage1* map = side->MapPage();
    side->Sheet()->setCurrentWidget(map);
    EXPECT_TRUE(Lists(map->List(), "店小二(xiao er)"));
    EXPECT_TRUE(Lists(map->List(), "场景：村口 (双击出菜单)"));
    const int waiter = RowOf(map->List(), "店小二(xiao er)");
    ASSERT_GE(waiter, 0);
    // Closes any open popup, so that the visibility check below can only be met by the click.
    w->ShowPopup(false, false);
    const QRect r = map->List()->visualItemRect(map->List()->item(waiter));
    QTest::mouseClick(map->List()->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(s.SelectedId(), MenuClientFixture::kWaiter);
    EXPECT_TRUE(w->IsPopupVisible());
    EXPECT_EQ(w->Popup()->Title(), "店小二");
    w->ShowPopup(false, false);
    // The HP bar: red to half, yellow to 80 %, white after.
    const QRect hp = map->HpBar();
    const QImage page = map->grab().toImage();
    // With 50 / 80 (100) the colours change at 50 % and 80 % of the width. The samples at 25, 65
    // and 90 % lie well inside the three bands, so rounding at an edge cannot disturb them.
    EXPECT_EQ(page.pixelColor(hp.left() + hp.width() / 4, hp.center().y()), QColor(255, 0, 0));
    EXPECT_EQ(page.pixelColor(hp.left() + hp.width() * 65 / 100, hp.center().y()), QColor(255, 255, 0));
    EXPECT_EQ(page.pixelColor(hp.left() + hp.width() * 90 / 100, hp.center().y()), QColor(255, 255, 255));
    Shot(f, "kestrin-map-page.png");

    // Person page.
    CMyPropertyPage2* person = side->PersonPage();
    side->Sheet()->setCurrentWidget(person);
    EXPECT_TRUE(Lists(person->List(), "HP: 50 / 80(100)"));
    EXPECT_TRUE(Lists(person->List(), "性别：男性 职业：武士"));
    EXPECT_TRUE(Lists(person->List(), "到目前为止共计杀了5个人(其中1个玩家)"));
    Shot(f, "kestrin-person-page.png");

    // Skill page: a selected skill shows its tooltip; magic mode casts on a double-click.
    CMyPropertyPage3* skills = side->SkillPage();
    side->Sheet()->setCurrentWidget(skills);
    // The end of the row is L and P of the skill's record, here 40/12. The wait also guarantees
    // that RowOf finds the row selected below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lists(skills->List(), "□太极剑(taiji-jian)           40/12"); }, 5000));
    EXPECT_TRUE(Lists(skills->List(), "  基本剑法(sword)              30/5"));
    skills->List()->setCurrentRow(RowOf(skills->List(), "□太极剑(taiji-jian)           40/12"));
    EXPECT_TRUE(w->IsPopupVisible());
    EXPECT_EQ(w->Popup()->Mode(), 0);
    EXPECT_EQ(w->Popup()->Title(), "太极剑");
    Shot(f, "kestrin-skill-page.png");
    w->ShowPopup(false, false);

    // The spell is put straight into the session's model; no record brings it. It has to be there
    // before the switch to magic mode, whose rows are looked up right after the click.
    s.Skills().at("taiji-jian")->GetOrAddSpell("chan")->name = "缠字诀";
    skills->findChild<QRadioButton*>("magicMode")->click();
    const int spell = RowOf(skills->List(), "太极剑之缠字诀");
    ASSERT_GE(spell, 0);
    // Also the starting point for the "go" and "halt" searches further down, so those accept a
    // matching line from here on.
    const std::size_t before = f.game.Received().size();
    // The cast line names its target: the 5 in it is the selected waiter, followed by the base
    // skill and the spell's key.
    s.SelectObject(MenuClientFixture::kWaiter);
    const QRect sr = skills->List()->visualItemRect(skills->List()->item(spell));
    // The plain click has to come first: Qt's item views accept a double-click only on the item
    // that was pressed last, and treat it as a mere press otherwise.
    QTest::mouseClick(skills->List()->viewport(), Qt::LeftButton, {}, sr.center());
    QTest::mouseDClick(skills->List()->viewport(), Qt::LeftButton, {}, sr.center());
    EXPECT_TRUE(f.game.WaitForLine("^812 cast 5 sword chan$", milliseconds(5000), before).has_value());

    // Items and exits panel.
    ItemExitDlg* items = w->Items();
    EXPECT_TRUE(Lists(items->List(), "少侠携带：(0%)"));
    EXPECT_TRUE(Lists(items->List(), "数量3的药丸"));
    items->findChild<QRadioButton*>("exitsMode")->click();
    // Row 0 is the heading and row 1 the 52 dashes, so the exits start at row 2. Only the exit
    // sent with A=north gets a direction in front of its name.
    EXPECT_EQ(items->List()->Texts(), (std::vector<std::string>{"明显的出口是：", std::string(52, '-'), "(north)大路", "树林"}));
    Shot(f, "kestrin-items-exits.png");
    const QRect er = items->List()->visualItemRect(items->List()->item(2));
    QTest::mouseClick(items->List()->viewport(), Qt::LeftButton, {}, er.center());
    QTest::mouseDClick(items->List()->viewport(), Qt::LeftButton, {}, er.center());
    // The command carries the exit's D value, dalu, not the name shown in the row.
    EXPECT_TRUE(f.game.WaitForLine("^812 go 0 dalu$", milliseconds(5000), before).has_value());
    items->findChild<QRadioButton*>("itemsMode")->click();

    // A newcomer refills the map page; the waiter's row stays selected.
    side->Sheet()->setCurrentWidget(map);
    map->List()->setCurrentRow(RowOf(map->List(), "店小二(xiao er)"));
    // The newcomer takes two records: this one puts object 6 into room 1001, the next gives it the
    // name that the row text needs.
    ASSERT_TRUE(f.game.SendRecord("&C=11&E=1001&T=6&i=0"));
    ASSERT_TRUE(f.game.SendRecord("&C=17&O=6&N=乞丐&I=qi gai"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lists(map->List(), "乞丐(qi gai)"); }, 5000));
    // Compares the object's id and not the row number, since a newcomer listed first moves the
    // waiter's row down.
    int32_t selected = 0;
    ASSERT_TRUE(map->List()->Selected(&selected));
    EXPECT_EQ(selected, MenuClientFixture::kWaiter);

    // In a fight room a double-click on the title runs away.
    ASSERT_TRUE(f.game.SendRecord("&C=10&R=1002&N=擂台&I=leitai&F=1&D=擂台"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Lists(map->List(), "战斗场景：擂台 (双击此处逃跑)"); }, 5000));
    Shot(f, "kestrin-fight-map-page.png");
    const QRect tr = map->List()->visualItemRect(map->List()->item(0));
    QTest::mouseClick(map->List()->viewport(), Qt::LeftButton, {}, tr.center());
    QTest::mouseDClick(map->List()->viewport(), Qt::LeftButton, {}, tr.center());
    EXPECT_TRUE(f.game.WaitForLine("^812 halt$", milliseconds(5000), before).has_value());
    EXPECT_TRUE(f.game.Failures().empty());
}

// The map page's bars and labels and the skill page's buttons follow the
// window in the scaled modes: nothing is cut off at the larger font.
TEST(SidePagesEndToEndTest, ScaledModesScaleThePagesGeometry)
{
    for (int mode : {0, 2, 3}) {
        // Adds the mode to any failure message from this round of the loop.
        SCOPED_TRACE(mode);
        MenuClientFixture f("pages_scaled" + std::to_string(mode));
        // Has to be set before Start, which brings the client up in that mode.
        f.displayMode = mode;
        ASSERT_TRUE(f.Start());
        MainWnd* w = f.app->Main();
        if (mode == 3) {
            // Free: a size of its own, in the client's proportion.
            w->resize(1300, 1065 + w->height() - w->centralWidget()->height());
            QApplication::processEvents();
            ASSERT_EQ(theDisplayState.clientWidth, 1300);
        }
        ASSERT_TRUE(f.game.SendRecord("&C=15&T=812&p=少侠&o=shao xia&e=50&i=80&g=100&f=20&h=40&v=100"));
        CPropertyFrame* side = w->SideFrame();
        CMyPropertyPage1* map = side->MapPage();
        side->Sheet()->setCurrentWidget(map);
        ASSERT_TRUE(QTest::qWaitFor([&] { return f.app->Session().Player()->GetInt("max_hp") == 100; }, 5000));
        QApplication::processEvents();

        const DisplayState& d = theDisplayState;
        // Scales a length from the 635 x 520 base layout, with m as its lower limit; mode 0 keeps
        // the base value. At a client height of 1065, sh(12, 12) works out 12 * 1065 / 520, about
        // 24.6, while a client lower than 520 still gets 12.
        const auto sh = [&](int v, int m) { return mode == 0 ? v : std::max(m, MulDiv(v, d.clientHeight, 520)); };
        const auto sw = [&](int v, int m) { return mode == 0 ? v : std::max(m, MulDiv(v, d.clientWidth, 635)); };
        // Mode 0 has fixed numbers of its own for some sizes: a row pitch of 14 and not 16, and a
        // bar start of 30 and not 9 + 24 + 4 = 37.
        const int LW = mode == 0 ? 24 : sw(24, 24), LH = sh(12, 12), RP = mode == 0 ? 14 : sh(16, 16);
        const int BH = sh(8, 8), LX = sw(9, 9), BX = mode == 0 ? 30 : LX + LW + 4;
        // The strip below the list must hold two label rows plus 12 pixels. In mode 0 that is 14 +
        // 12 + 12 = 38, so the fixed 42 wins.
        const int G = std::max(mode == 0 ? 42 : sh(48, 48), RP + LH + 12);
        const int PW = map->width(), PH = map->height();
        EXPECT_EQ(map->List()->geometry(), QRect(0, 0, PW, PH - G));
        EXPECT_EQ(map->Group(), QRect(3, PH - G + 1, PW - 6, G - 2));
        const QRect hp = map->HpLabel(), mp = map->MpLabel();
        EXPECT_EQ(hp.size(), QSize(LW, LH));
        EXPECT_EQ(hp.x(), LX);
        EXPECT_EQ(mp.topLeft(), hp.topLeft() + QPoint(0, RP));
        // The bar is centred on its label, 2 pixels down for heights 12 and 8, and ends 10 pixels
        // before the page's edge. Its width never drops below 10.
        EXPECT_EQ(map->HpBar(), QRect(BX, hp.y() + (LH - BH) / 2, std::max(PW - BX - 10, 10), BH));
        EXPECT_EQ(map->MpBar().topLeft(), map->HpBar().topLeft() + QPoint(0, RP));
        // "HP:" fits its label in the page's font.
        const QFontMetrics fm(map->font());
        EXPECT_LE(fm.horizontalAdvance(QStringLiteral("HP:")), hp.width());
        EXPECT_LE(fm.ascent(), hp.height() + 2);
        EXPECT_LT(map->HpBar().right(), PW);
        EXPECT_LE(mp.bottom(), PH - 3);
        Shot(f, ("kestrin-map-page-mode" + std::to_string(mode) + ".png").c_str());

        CMyPropertyPage3* skills = side->SkillPage();
        side->Sheet()->setCurrentWidget(skills);
        QApplication::processEvents();
        QRadioButton* skill = skills->findChild<QRadioButton*>("skillMode");
        QRadioButton* magic = skills->findChild<QRadioButton*>("magicMode");
        // findChild gives null for an unknown name, so both buttons are checked before use.
        ASSERT_TRUE(skill && magic);
        const QFontMetrics sfm(skills->font());
        // The scaled width is only a lower bound: a larger font makes the button grow with its
        // text.
        EXPECT_GE(skill->width(), std::max(sw(60, 60), sfm.horizontalAdvance(skill->text()) + 28));
        // QRect::right() is the last pixel inside the rectangle, hence the extra 1 to get the true
        // gap.
        EXPECT_EQ(magic->x() - skill->geometry().right() - 1, sw(12, 12)) << "the gap";
        EXPECT_GE(skill->height(), std::max(sh(16, 16), sfm.height() + 4));
        // The list gets what the button strip leaves, and that strip grows with the button's
        // height when the font needs more than the scaled 24.
        EXPECT_EQ(skills->List()->height(), skills->height() - std::max(sh(24, 24), skill->height() + 8));
        Shot(f, ("kestrin-skill-page-mode" + std::to_string(mode) + ".png").c_str());
        EXPECT_TRUE(f.game.Failures().empty());
    }
}

TEST(SidePagesEndToEndTest, TradeWithTheWaiterBothWays)
{
    MenuClientFixture f("trade_e2e");
    ASSERT_TRUE(f.Start());
    UiSession& s = f.app->Session();
    MainWnd* w = f.app->Main();
    TradeDlg* trade = w->Trade();
    ASSERT_NE(trade, nullptr);
    EXPECT_FALSE(trade->isVisible());
    // A shop table nobody asked for opens nothing; another kind of table is printed.
    ASSERT_TRUE(f.game.SendRecord("&C=37&st=3&P=0&R=1&T=vendor&good=101&name=包子&value=5&amount=9"));
    // Sent after the shop table on purpose: once this one is printed, the first has been handled
    // as well, and the check that the dialog is still hidden means something.
    ASSERT_TRUE(f.game.SendRecord("&C=37&st=3&P=0&R=1&T=top&name=张三&score=99"));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return f.app->Main()->Output()->General()->toPlainText().contains(QtText::FromGbk("表名：top"));
    }, 5000));
    EXPECT_FALSE(trade->isVisible());

    // The waiter's menu: "与店小二交易" asks for the first page of the shop.
    s.SelectObject(MenuClientFixture::kWaiter);
    s.OpenObjectMenu();
    const std::size_t before = f.game.Received().size();
    ASSERT_TRUE(f.ClickRow("与店小二交易"));
    // 5 is the waiter and 0 the page; pages are counted from zero in the commands.
    ASSERT_TRUE(f.game.WaitForLine("^812 list 5 0$", milliseconds(5000), before).has_value());
    EXPECT_FALSE(w->IsPopupVisible());

    // The shop's table arrives: the dialog opens with the goods and the player's things.
    ASSERT_TRUE(f.game.SendRecord("&C=37&st=1&P=0&R=12&T=vendor&good=101&name=包子&value=5&amount=9"));
    ASSERT_TRUE(f.game.SendRecord("&C=37&st=2&T=vendor&good=102&name=馒头&value=3&amount=20"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return trade->isVisible(); }, 5000));
    QTreeWidget* table = trade->Table();
    // There is no further wait, so this relies on the dialog not showing before both records are
    // in.
    ASSERT_EQ(table->topLevelItemCount(), 2);
    EXPECT_EQ(QtText::ToGbk(table->topLevelItem(1)->text(0)), "馒头");
    // 12 goods: two pages.
    EXPECT_EQ(QtText::ToGbk(table->headerItem()->text(3)), "第1/2页");
    // The last page counted from zero, while the header shows the same pages counted from one.
    EXPECT_EQ(trade->MaxPage(), 1);
    EXPECT_TRUE(Lists(trade->Inventory(), "数量3的药丸"));
    EXPECT_EQ(s.TradeCode(), 2);
    trade->grab().save(QString::fromStdString(ShotPath("kestrin-trade.png")));

    // Buy the steamed bun.
    table->setCurrentItem(table->topLevelItem(1));
    trade->findChild<QPushButton*>("buyButton")->click();
    ASSERT_TRUE(f.game.WaitForLine("^812 buy 5 102 2$", milliseconds(5000), before).has_value());
    // Sell the sword; when the server takes it the list follows.
    trade->findChild<QPushButton*>("sellButton")->click();  // nothing selected yet
    trade->Inventory()->setCurrentRow(RowOf(trade->Inventory(), "长剑"));
    trade->findChild<QPushButton*>("sellButton")->click();
    // The row must stay selected after the click: only the record that takes object 8 from the
    // player, sent below, removes it.
    int32_t sold = 0;
    EXPECT_TRUE(trade->Inventory()->Selected(&sold)) << "the list waits for the server's answer";
    EXPECT_EQ(sold, 8);
    ASSERT_TRUE(f.game.WaitForLine("^812 sell 5 8 2$", milliseconds(5000), before).has_value());
    // Covers the first click, made with no selection, which must not send a sale of object 0. By
    // now the real sale has arrived, so an earlier wrong line would be there too.
    EXPECT_EQ(f.game.FindLine("^812 sell 5 0", before), -1);
    ASSERT_TRUE(f.game.SendRecord("&C=12&T=8&E=812"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Lists(trade->Inventory(), "长剑"); }, 5000));

    // Pages: next stops at the last, previous at the first.
    trade->findChild<QPushButton*>("nextButton")->click();
    trade->findChild<QPushButton*>("nextButton")->click();
    trade->findChild<QPushButton*>("prevButton")->click();
    trade->findChild<QPushButton*>("prevButton")->click();
    // Collects the page requests of the whole test, including the first one from the waiter's
    // menu.
    const auto listLines = [&] {
        std::vector<std::string> pages;
        for (const auto& l : f.game.Received())
            if (l.text.rfind("812 list", 0) == 0)
                pages.push_back(l.text);
        return pages;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return listLines().size() >= 5; }, 5000));
    const auto pages = listLines();
    // After the opening request for page 0, two "next" give 1 and 1, two "previous" give 0 and 0.
    // A click at either end stays on its page but still asks for it again.
    EXPECT_EQ(pages, (std::vector<std::string>{"812 list 5 0", "812 list 5 1", "812 list 5 1", "812 list 5 0", "812 list 5 0"}));
    // Resizing: the bottom buttons keep their corner, buy keeps the top, the lists share the height.
    QPushButton* leave = trade->findChild<QPushButton*>("leaveButton");
    QPushButton* buy = trade->findChild<QPushButton*>("buyButton");
    // bottomRight() lies one pixel inside the button. That does not matter here, as only two
    // results of the same formula are compared.
    const auto corner = [&] { return QPoint(trade->width(), trade->height()) - leave->geometry().bottomRight(); };
    const auto share = [&] { return double(table->height()) / (table->height() + trade->Inventory()->height()); };
    const QPoint before1 = corner();
    const int buyTop = buy->y();
    const double share1 = share();
    trade->resize(700, 560);
    QApplication::processEvents();
    EXPECT_EQ(corner(), before1);
    EXPECT_EQ(buy->y(), buyTop);
    // Heights are whole pixels, so the share can shift a little; 0.03 allows for that.
    EXPECT_NEAR(share(), share1, 0.03);
    // Leaving hides the dialog; another selection does too.
    trade->findChild<QPushButton*>("leaveButton")->click();
    EXPECT_FALSE(trade->isVisible());
    EXPECT_EQ(trade->Page(), 0);
    // Opens the dialog directly, without a request to the server, just to have it visible when the
    // selection is cleared.
    w->ShowTradeDlg();
    ASSERT_TRUE(trade->isVisible());
    s.SelectObject(0);
    EXPECT_FALSE(trade->isVisible());
    EXPECT_TRUE(f.game.Failures().empty());
}

}  // namespace

}  // namespace kestrin
