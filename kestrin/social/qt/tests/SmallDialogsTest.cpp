/*
 * Tests the online user list, the screen size, site and about dialogs, and the web strip. The user
 * list runs on a recording session, fed with server lines and then asked what it sent. The strip
 * fetches from servers on the local host, except in the tooltip test, which sets its page
 * directly. A fetch moves on only while events run, so the tests pump until the strip reports
 * Loaded or Finished.
 */
#include "kestrin/social/qt/AboutDlg.h"
#include "kestrin/social/qt/ScreenSetDlg.h"
#include "kestrin/social/qt/SiteDlg.h"
#include "kestrin/social/qt/UserListDlg.h"
#include "kestrin/social/qt/tests/DialogsFixture.h"
#include "kestrin/session/game/tests/RecordingSession.h"
#include "kestrin/state/DisplayState.h"
#include "platform/text/qt/QtText.h"
#include "platform/ui/qt/tests/ShownTip.h"

#include "kestrin/social/qt/WebStrip.h"
#include "testserver/HttpStandIn.h"

#include <QListWidget>
#include <QHelpEvent>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>
#include <QTcpServer>
#include <QTcpSocket>
#include <QPushButton>
#include <fstream>
#include <iterator>

using namespace testserver;

namespace kestrin {
using namespace ::platform;

namespace {

class SmallDialogsTest : public DialogsFixture {};

TEST_F(SmallDialogsTest, UserListPagesAndFriendToggle)
{
    RecordingSession session;
    session.EnterInn(100);
    session.Feed("&C=25&U=501&O=1");
    // Gives the total, 12, and the objects on this page, 501 and 502; the two records that follow
    // supply their names and titles.
    session.Feed("&C=33&n=12&i0=501&i1=502");
    session.Feed("&C=34&U=501&N=凯&I=kai01&r=侠客&t=大侠");
    session.Feed("&C=34&U=502&N=墨&I=&r=新手&t=无");
    session.Forget();
    UserListDlg dlg(session);
    dlg.RequestFirstPage();
    dlg.Refill();
    QListWidget* list = dlg.List();
    // Four rows come before the users, so the two users are rows 4 and 5.
    ASSERT_EQ(list->count(), 6);
    EXPECT_EQ(QtText::ToGbk(list->item(0)->text()), "当前在线玩家12人(第1/1页)");
    // 501 was made a friend above, hence the (*); the row of 502 has blanks of the same width
    // instead.
    EXPECT_EQ(QtText::ToGbk(list->item(4)->text()), "(*)侠客        大侠                 凯(kai01)         ");
    EXPECT_EQ(QtText::ToGbk(list->item(5)->text()), "   新手        无                   墨                ");

    dlg.OnNextPage();  // 12 users: (12 - 1) / 12 is 0, so page 0 again
    EXPECT_EQ(dlg.Page(), 0);
    // The chosen row decides what the button does: remove for a friend, add for anyone else.
    list->setCurrentRow(4);
    EXPECT_EQ(QtText::ToGbk(dlg.ToggleButton()->text()), "删除目标");
    dlg.OnToggleFriend();
    list->setCurrentRow(5);
    EXPECT_EQ(QtText::ToGbk(dlg.ToggleButton()->text()), "增加目标");
    dlg.OnToggleFriend();
    const std::vector<std::string> sent = session.Sent();
    // The second "who" is from OnNextPage, which asks again even when it lands on the same page.
    // The friend is removed by account, while 502, whose account is empty, is added by object
    // number.
    const std::vector<std::string> expected = {"100 who 0 0 0", "100 who 0 0 0", "100 remfriend 0 kai01",
                                               "100 addfriend 502"};
    EXPECT_EQ(sent, expected);
}

TEST_F(SmallDialogsTest, UserListPageCountIsTheWholeDivision)
{
    // An empty list still has one page. The edges are the full pages: 12 users give (12 - 1) / 12
    // + 1 = 1, and 13 give 2.
    const std::pair<int32_t, int32_t> cases[] = {{0, 1}, {1, 1}, {12, 1}, {13, 2}, {24, 2}, {25, 3}};
    for (const auto& [total, pages] : cases) {
        SCOPED_TRACE(total);
        EXPECT_EQ(UserListDlg::PageCount(total), pages);
    }
}

TEST_F(SmallDialogsTest, ScreenSizeStoredInPlaceEvenWhenTheUserStays)
{
    const std::string cfg = (folder_ / "client.cfg").string();
    {
        // A file of nothing but 'x', so that a write outside the setting's own bytes would show.
        std::ofstream out(cfg, std::ios::binary);
        out << std::string(200, 'x');
    }
    DisplayState display;
    display.backgroundMusic = true;
    std::string asked;
    // The user declines to close the program: the choice is stored for the next start, but the
    // running display keeps its mode.
    ScreenSetDlg dlg(display, cfg, [&](const std::string& q) { asked = q; return false; });
    EXPECT_EQ(dlg.Mode(), 0);
    dlg.ChooseMode(2);
    dlg.OnOK();
    EXPECT_EQ(asked, "下次启动本程序时才有效！\n\n你现在就关闭本程序吗？");
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(display.displayMode, 0) << "the window keeps its size";
    std::ifstream in(cfg, std::ios::binary);
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // The same length as before: the setting was written over the old bytes, neither added at the
    // end nor put into a cut file.
    ASSERT_EQ(bytes.size(), 200u);
    // Mode 2 is the first of the four bytes at offset 184.
    EXPECT_EQ(bytes.substr(184, 4), std::string("\x02\x01\x00\x00", 4));
    EXPECT_EQ(bytes.substr(0, 184), std::string(184, 'x'));

    const std::string missing = (folder_ / "none.cfg").string();
    // Here the user agrees, so the dialog is accepted and the mode taken over, and the missing
    // file is not created for it.
    ScreenSetDlg again(display, missing, [](const std::string&) { return true; });
    again.ChooseMode(3);
    again.OnOK();
    EXPECT_EQ(again.result(), QDialog::Accepted);
    EXPECT_EQ(display.displayMode, 3);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(SmallDialogsTest, SiteAndAboutRows)
{
    SiteDlg site("http://duskvale.example:8080");
    std::vector<std::string> rows;
    for (int k = 0; k < site.List()->count(); ++k)
        rows.push_back(QtText::ToGbk(site.List()->item(k)->text()));
    // Stops the test before rows[4] is read from a shorter list.
    ASSERT_GE(rows.size(), 5u);
    EXPECT_EQ(rows[1], "《Duskvale》");
    EXPECT_EQ(rows[2], "客户端版本:TG2.08");
    EXPECT_EQ(rows[4], "官方网站 http://duskvale.example:8080");
    AboutDlg about;
    EXPECT_EQ(QtText::ToGbk(about.List()->item(1)->text()), "项目总监：");
}

TEST_F(SmallDialogsTest, WebStripShowsTheSitesPageWithoutRunningItsScript)
{
    // A page in GBK, as the game's site serves it, with a script in it.
    const std::string gbkBody = "<html><head><meta charset=\"gbk\"></head><body><p>江湖公告</p>"
                                "<script>document.write('ran')</script></body></html>";
    QTcpServer http;
    // Port 0 lets the system pick a free one, which serverPort() then tells.
    ASSERT_TRUE(http.listen(QHostAddress::LocalHost, 0));
    QByteArray request;
    QObject::connect(&http, &QTcpServer::newConnection, [&] {
        QTcpSocket* s = http.nextPendingConnection();
        // The socket pointer is captured by value, as the variable is gone when the data arrives;
        // the rest lives as long as the test.
        QObject::connect(s, &QTcpSocket::readyRead, [&, s] {
            request += s->readAll();
            // The request may come in several reads; the blank line marks the end of its header.
            if (!request.contains("\r\n\r\n"))
                return;
            s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nConnection: close\r\nContent-Length: " +
                     QByteArray::number(static_cast<int>(gbkBody.size())) + "\r\n\r\n" +
                     QByteArray(gbkBody.data(), static_cast<int>(gbkBody.size())));
            // Closes only after the written bytes have gone out.
            s->disconnectFromHost();
        });
    });
    WebStrip strip;
    strip.Navigate("http://127.0.0.1:" + std::to_string(http.serverPort()), "/thread-121-1-1.html");
    ASSERT_TRUE(PumpUntil([&] { return strip.Loaded(); }, 5000));
    EXPECT_TRUE(request.startsWith("GET /thread-121-1-1.html HTTP/1.1\r\n")) << request.toStdString();
    const std::string shown = QtText::ToGbk(strip.toPlainText());
    EXPECT_NE(shown.find("江湖公告"), std::string::npos) << shown;
    // The word must not appear in any way, neither written by the script nor shown as the script's
    // text.
    EXPECT_EQ(shown.find("ran"), std::string::npos) << shown;

    WebStrip none;
    none.Navigate("", "/thread-121-1-1.html");
    // Neither call starts a fetch: the empty site returns at once, and the second address has a
    // scheme other than http or https.
    none.Navigate("file:///etc", "/passwd");
    EXPECT_TRUE(none.toPlainText().isEmpty());
}

TEST_F(SmallDialogsTest, WebStripLoadsNothingThePageNames)
{
    // The page names a local file as its picture, its style sheet and a
    // relative picture; none of it may be read.
    const std::filesystem::path secret = folder_ / "secret.txt";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // page is fetched.
    std::ofstream(secret) << "local secret";
    HttpStandIn::Response page;
    ASSERT_TRUE(HttpStandIn::Fixture("file-image", page));
    // 13 is the length of "/etc/hostname". The page is pointed at a file with known contents, so a
    // leak could be recognised below.
    for (std::size_t at; (at = page.body.find("/etc/hostname")) != std::string::npos;)
        page.body.replace(at, 13, secret.string());
    HttpStandIn http;
    http.SetResponse(page);
    ASSERT_TRUE(http.Start());
    WebStrip strip;
    strip.resize(400, 120);
    strip.Navigate("http://127.0.0.1:" + std::to_string(http.Port()), "/thread-121-1-1.html");
    ASSERT_TRUE(PumpUntil([&] { return strip.Loaded(); }, 5000));
    strip.show();
    // Lets the page be laid out and painted, which is when its pictures would be asked for.
    PumpUntil([] { return false; }, 100);
    Shot(strip, "webstrip_file_image");
    EXPECT_NE(strip.toPlainText().toStdString().find("page"), std::string::npos);
    // The same file as an address and as a bare path, since a page can name it either way.
    const QString names[] = {"file://" + QString::fromStdString(secret.string()), QString::fromStdString(secret.string())};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        for (int type : {QTextDocument::ImageResource, QTextDocument::StyleSheetResource}) {
            // The document asks the strip for what it does not hold, so this goes through
            // loadResource.
            const QVariant got = strip.document()->resource(type, QUrl(name));
            EXPECT_FALSE(got.toByteArray().contains("local secret")) << type;
            EXPECT_TRUE(got.value<QImage>().isNull()) << type;
        }
    }
}

TEST_F(SmallDialogsTest, WebStripDropsAPageTooLongWhileItArrives)
{
    HttpStandIn::Response endless;
    ASSERT_TRUE(HttpStandIn::Fixture("endless", endless));
    HttpStandIn http;
    http.SetResponse(endless);
    ASSERT_TRUE(http.Start());
    WebStrip strip;
    strip.Navigate("http://127.0.0.1:" + std::to_string(http.Port()), "/thread-121-1-1.html");
    // Waits for Finished, as a dropped page never becomes Loaded.
    ASSERT_TRUE(PumpUntil([&] { return strip.Finished(); }, 10000));
    EXPECT_FALSE(strip.Loaded());
    EXPECT_TRUE(strip.toPlainText().isEmpty());
    // The stand-in saw the client go before its 32 MiB were through.
    const auto left = [&] {
        for (const std::string& line : http.LogText())
            if (line.find("client left before the end") != std::string::npos)
                return true;
        return false;
    };
    EXPECT_TRUE(PumpUntil(left, 5000)) << "the reply was read to its end";

    // A page that says it is too long is not fetched at all.
    HttpStandIn::Response oversized;
    ASSERT_TRUE(HttpStandIn::Fixture("oversized", oversized));
    // Without this a fixture that had become too short would prove nothing about the limit.
    ASSERT_GT(oversized.body.size(), static_cast<std::size_t>(WebStrip::kPageMax));
    http.SetResponse(oversized);
    // The same strip again: a dropped page must not keep the next fetch from starting.
    strip.Navigate("http://127.0.0.1:" + std::to_string(http.Port()), "/thread-121-1-1.html");
    ASSERT_TRUE(PumpUntil([&] { return strip.Finished(); }, 10000));
    EXPECT_FALSE(strip.Loaded());
    EXPECT_TRUE(strip.toPlainText().isEmpty());
}

} // namespace

// A title on the page is the site's text: its tooltip shows the characters,
// never markup, an image or a local file.
TEST_F(SmallDialogsTest, WebStripTooltipsShowTheirCharacters)
{
    WebStrip strip;
    strip.resize(400, 120);
    strip.show();
    const char* const titles[] = {"&lt;b&gt;x&lt;/b&gt;", "&lt;img src=&quot;file:///etc/hostname&quot;&gt;"};
    const char* const shown[] = {"<b>x</b>", "<img src=\"file:///etc/hostname\">"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(shown[i]);
        // The titles are escaped once, so the parsed attribute holds real angle brackets, the text
        // a tooltip could take for markup.
        strip.setHtml(QString("<p><a href=\"x\" title=\"%1\">linklinklink</a></p>").arg(titles[i]));
        QTextCursor cursor(strip.document());
        // Position 3 lies inside the link's text, so the point taken from it is over the title.
        cursor.setPosition(3);
        const QPoint at = strip.cursorRect(cursor).center();
        QHelpEvent rest(QEvent::ToolTip, at, strip.viewport()->mapToGlobal(at));
        // Sent to the viewport, as a resting mouse would do, so that it passes through
        // viewportEvent.
        QApplication::sendEvent(strip.viewport(), &rest);
        EXPECT_EQ(ShownTip(), QString::fromUtf8(shown[i]));
        QToolTip::hideText();
    }
}

}  // namespace kestrin
