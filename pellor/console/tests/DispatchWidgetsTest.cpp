/*
 * Checks the users dialog and the list view without a server: records are built from text and
 * handed straight to the dialog, and its requests are caught in a vector by the sender given to
 * SetKind. A page record lays out header rows and one blank row for each id, and detail records
 * then fill those rows, so a page has to come before its details. The list view tests compare the
 * rows of a model with what its widget shows, and pass mouse events the other way.
 */
#include "pellor/console/tests/ListWidgetRows.h"
#include "pellor/core/model/ObjectListBox.h"
#include "pellor/console/ObjectListView.h"
#include "pellor/console/OnlineUsersDlg.h"
#include "platform/text/qt/QtText.h"
#include "pellor/core/model/RegexPatternMatcher.h"
#include "platform/ui/qt/tests/TestApp.h"
#include "pellor/core/model/tests/TestRecords.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>

namespace pellor {
using namespace ::platform;

namespace {

using Rows = std::vector<std::string>;

class OnlineUsersDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Qt needs its application object before a widget is built, so this comes first.
        TestApp();
        owned = std::make_unique<OnlineUsersDlg>();
        dlg = owned.get();
        dlg->SetKind(0, [this](const std::string& text) { sent.push_back(text); });
    }
    std::unique_ptr<OnlineUsersDlg> owned;
    Rows sent;
    OnlineUsersDlg* dlg = nullptr;
};

TEST_F(OnlineUsersDlgTest, PageRecordMakesHeaderRowsAndOneBatchedRequest)
{
    // Ids are read up to the first gap: i5 is missing, so i6=17 gets neither row nor request, and
    // 4 header rows + 5 ids = 9. The page count is (25 - 1) / 12 + 1 = 3.
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=33&n=25&i0=11&i1=12&i2=13&i3=14&i4=15&i6=17")), 1);
    EXPECT_EQ(dlg->UserPageCount, 3);
    const Rows rows = Shown(*dlg->UserList);
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0], "当前在线玩家25人(第1/3页)");
    EXPECT_EQ(rows[1], std::string(53, '-'));
    EXPECT_EQ(rows[2], "      头衔                              姓名");
    EXPECT_EQ(rows[4], " ");
    EXPECT_EQ(sent, Rows{"downloaduser 11\t0 downloaduser 12\t0 downloaduser 13\t0 downloaduser 14\t0 downloaduser 15"});
}

TEST_F(OnlineUsersDlgTest, EmptyPageHasOnlyTheHeaderAndNoRequest)
{
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=33&n=0")), 1);
    // Division truncates towards zero, so (0 - 1) / 12 + 1 is 1 and an empty list still has one
    // page.
    EXPECT_EQ(dlg->UserPageCount, 1);
    EXPECT_EQ(dlg->UserList->count(), 4);
    EXPECT_THAT(sent, ::testing::IsEmpty());
}

TEST_F(OnlineUsersDlgTest, PageCountStaysDefinedAtTheBottomOfTheRange)
{
    // (total - 1) of the lowest 32-bit total does not fit 32 bits.
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=33&n=-2147483648")), 1);
    EXPECT_EQ(dlg->UserTotal, INT32_MIN);
    // Worked out in 64 bits: -2147483649 / 12 truncates to -178956970, and adding 1 gives
    // -178956969.
    EXPECT_EQ(dlg->UserPageCount, (int64_t{INT32_MIN} - 1) / 12 + 1);
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=33&n=2147483647")), 1);
    EXPECT_EQ(dlg->UserPageCount, 178956971);
}

TEST_F(OnlineUsersDlgTest, DetailRecordFillsItsRowOnce)
{
    dlg->FillFromRecord(MakeRecord("&C=33&n=2&i0=11&i1=12"));
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=34&U=12&r=[大侠]&t=无名&N=李四&I=lisi")), 1);
    EXPECT_EQ(QtText::ToGbk(dlg->UserList->item(5)->text()), "[大侠]无名                            李四(lisi)");
    // The row of user 12 is no longer blank, so a second detail record is refused with 0.
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=34&U=12&N=李四&I=lisi")), 0);
    // Same low half, but not the same user.
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=34&U=" + std::to_string((int64_t(1) << 32) + 11) + "&N=x")), 0);
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=34&U=99&N=x")), 0);
    EXPECT_EQ(dlg->FillFromRecord(MakeRecord("&C=19&M=x")), 0);
    // Row 4 belongs to user 11 and is still open, so an id of 2^32 + 11 cut to 32 bits would have
    // filled it.
    EXPECT_EQ(QtText::ToGbk(dlg->UserList->item(4)->text()), " ");
}

TEST_F(OnlineUsersDlgTest, PagingButtonsStayWithinThePages)
{
    dlg->SetKind(1, [this](const std::string& text) { sent.push_back(text); });
    dlg->FillFromRecord(MakeRecord("&C=33&n=13"));
    dlg->PrevButton->click();
    dlg->NextButton->click();
    dlg->NextButton->click();
    dlg->OnPrevPage();
    // 13 users make 2 pages. The second number is the page, counted from 0, and the third the
    // kind. A click at either end keeps the page but still sends its request.
    EXPECT_EQ(sent, (Rows{"who 0 0 1", "who 0 1 1", "who 0 1 1", "who 0 0 1"}));
    EXPECT_EQ(Shown(*dlg->UserList)[0], "当前门派玩家13人(第1/2页)");
}

TEST_F(OnlineUsersDlgTest, UnknownKindShowsNoHeader)
{
    // The record holds an id to ask for, so filling the list must also cope with a null sender.
    dlg->SetKind(3, nullptr);
    dlg->FillFromRecord(MakeRecord("&C=33&n=1&i0=5"));
    EXPECT_EQ(Shown(*dlg->UserList), Rows{" "});
}

TEST(ObjectListViewTest, ShowsTheModelsRowsAndFrozenChangesOnRebuild)
{
    TestApp();
    QListWidget widget;
    auto* view = new ObjectListView(&widget);
    ObjectListBox list(RegexPatternMatcher::Shared(), view);
    list.AddRow("甲", 1, 0);
    list.AddRow("丙", 3, 0);
    EXPECT_EQ(list.InsertRow(1, "乙", 2, 0), 1);
    EXPECT_EQ(list.InsertRow(9, "past", 0, 0), -1);
    EXPECT_EQ(Shown(widget), (Rows{"甲", "乙", "丙"}));
    // Freezing empties the widget while the model goes on changing; the rows come back with
    // Rebuild after the thaw.
    list.SetFrozen(true);
    EXPECT_EQ(widget.count(), 0);
    list.DeleteRow(0);
    list.ReplaceRow(0, "乙二", 0, 0);
    EXPECT_EQ(widget.count(), 0);
    list.SetFrozen(false);
    list.Rebuild();
    EXPECT_EQ(Shown(widget), (Rows{"乙二", "丙"}));
    widget.setCurrentRow(1);
    EXPECT_EQ(list.GetCurSel(), 1);
}

TEST(ObjectListViewTest, RightButtonReleaseReachesTheOwner)
{
    TestApp();
    QListWidget widget;
    auto* view = new ObjectListView(&widget);
    int calls = 0;
    view->RightButtonUp = [&] { ++calls; };
    const QPointF at(5, 5);
    QMouseEvent right(QEvent::MouseButtonRelease, at, widget.viewport()->mapToGlobal(at), Qt::RightButton,
                      Qt::NoButton, Qt::NoModifier);
    QMouseEvent left(QEvent::MouseButtonRelease, at, widget.viewport()->mapToGlobal(at), Qt::LeftButton,
                     Qt::NoButton, Qt::NoModifier);
    // Mouse events of an item view arrive at its viewport, so they are sent there. sendEvent
    // returns after delivery, so calls can be checked at once, and the left button must not count.
    QApplication::sendEvent(widget.viewport(), &left);
    QApplication::sendEvent(widget.viewport(), &right);
    EXPECT_EQ(calls, 1);
}

} // namespace

}  // namespace pellor
