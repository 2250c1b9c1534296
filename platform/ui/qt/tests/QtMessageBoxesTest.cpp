#include "platform/ui/qt/QtMessageBoxes.h"
#include "platform/ui/qt/tests/TestApp.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace platform {

namespace {

// What the box on screen showed, read while it is open; then it is answered.
struct Seen {
    bool opened = false;
    Qt::TextFormat format = Qt::AutoText;
    QString labelText;
    QString shownText;
};

void AnswerWhenOpen(Seen& seen, QMessageBox::StandardButton answer)
{
    auto* poll = new QTimer;
    int tries = 0;
    QObject::connect(poll, &QTimer::timeout, [poll, &seen, answer, tries]() mutable {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries > 500) {  // never opened: the call did not block either
                poll->stop();
                poll->deleteLater();
            }
            return;
        }
        poll->stop();
        poll->deleteLater();
        seen.opened = true;
        seen.format = box->textFormat();
        for (QLabel* label : box->findChildren<QLabel*>())
            if (label->objectName() == "qt_msgbox_label") {
                seen.labelText = label->text();
                seen.shownText = label->textFormat() == Qt::PlainText ? label->text() : QString();
            }
        box->button(answer)->click();
    });
    poll->start(10);
}

TEST(QtMessageBoxesTest, MarkupInTheTextIsShownAsTextAndNothingIsLoaded)
{
    TestApp();
    const std::filesystem::path secret = std::filesystem::temp_directory_path() / "msgbox_secret.png";
    std::ofstream(secret) << "not read";
    // What a server could send: markup that would read a local file.
    const std::string text = "<img src=\"file://" + secret.string() + "\"><b>x</b>";
    QtMessageBoxes boxes;
    const struct {
        const char* what;
        bool confirm;
    } cases[] = {{"Show", false}, {"Confirm", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Seen seen;
        AnswerWhenOpen(seen, QMessageBox::Ok);
        if (c.confirm)
            EXPECT_TRUE(boxes.Confirm(text, "caption"));
        else
            boxes.Show(text, "caption");
        ASSERT_TRUE(seen.opened);
        EXPECT_EQ(seen.format, Qt::PlainText);
        EXPECT_EQ(seen.shownText.toStdString(), text) << "the tags themselves are what the user reads";
    }
    Seen cancelled;
    AnswerWhenOpen(cancelled, QMessageBox::Cancel);
    EXPECT_FALSE(boxes.Confirm("ok?", ""));
    EXPECT_TRUE(cancelled.opened);
    std::filesystem::remove(secret);
}

// A plain box belongs to its window; a topmost box belongs to none and
// stays above the others.
struct SeenOwner {
    bool shown = false;
    QWidget* parent = nullptr;
    bool topmost = false;
    QString text;
    Qt::TextFormat format = Qt::AutoText;
};

// Runs show() while a timer looks at the box it opens and closes it; a box
// that never opens is given up after a bound.
SeenOwner Watch(const std::function<void()>& show)
{
    SeenOwner seen;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries > 500)
                poll.stop();
            return;
        }
        seen = {true, box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), box->text(),
                box->textFormat()};
        poll.stop();
        box->done(QMessageBox::Ok);
    });
    poll.start(10);
    if (QApplication::activeModalWidget() == nullptr)
        show();
    return seen;
}

TEST(QtMessageBoxes, ATopmostBoxHasNoOwnerAndStaysOnTop)
{
    TestApp();
    QWidget window;
    window.show();
    QtMessageBoxes boxes(&window);

    const SeenOwner owned = Watch([&] { boxes.Show("plain", "caption"); });
    ASSERT_TRUE(owned.shown);
    EXPECT_EQ(owned.parent, &window);
    EXPECT_FALSE(owned.topmost);

    const SeenOwner topmost = Watch([&] { boxes.ShowTopmost("alarm", "caption"); });
    ASSERT_TRUE(topmost.shown);
    EXPECT_EQ(topmost.parent, nullptr);
    EXPECT_TRUE(topmost.topmost);
    EXPECT_EQ(topmost.text, "alarm");
    EXPECT_EQ(topmost.format, Qt::PlainText);
}

} // namespace

}  // namespace platform
