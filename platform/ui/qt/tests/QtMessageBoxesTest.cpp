// The Qt message boxes: a plain box belongs to its window; a topmost box
// belongs to none and stays above the others. Each box is looked at and
// closed by a timer while it runs.
#include "platform/ui/qt/QtMessageBoxes.h"
#include "platform/ui/qt/tests/TestApp.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace {

struct Seen {
    bool shown = false;
    QWidget* parent = nullptr;
    bool topmost = false;
    QString text;
};

// Runs show() while a timer looks at the box it opens and closes it; a box
// that never opens is given up after a bound.
Seen Watch(const std::function<void()>& show)
{
    Seen seen;
    QTimer poll;
    int tries = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) {
            if (++tries > 500)
                poll.stop();
            return;
        }
        seen = {true, box->parentWidget(), box->windowFlags().testFlag(Qt::WindowStaysOnTopHint), box->text()};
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

    const Seen owned = Watch([&] { boxes.Show("plain", "caption"); });
    ASSERT_TRUE(owned.shown);
    EXPECT_EQ(owned.parent, &window);
    EXPECT_FALSE(owned.topmost);

    const Seen topmost = Watch([&] { boxes.ShowTopmost("alarm", "caption"); });
    ASSERT_TRUE(topmost.shown);
    EXPECT_EQ(topmost.parent, nullptr);
    EXPECT_TRUE(topmost.topmost);
    EXPECT_EQ(topmost.text, "alarm");
}

} // namespace
