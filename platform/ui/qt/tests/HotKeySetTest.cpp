#include "platform/ui/qt/HotKeySet.h"
#include "platform/ui/qt/tests/TestApp.h"

#include <gtest/gtest.h>

#include <QTest>
#include <QLineEdit>
#include <QWidget>

#include <vector>

namespace platform {

namespace {

// Through the window system's path, where shortcuts are looked up.
void Press(QWidget* target, Qt::Key key)
{
    QTest::keyClick(target->window()->windowHandle(), key);
}

TEST(HotKeySet, KeysFireTheirIdsAndAKeyIsHeldOnce)
{
    TestApp();
    QWidget owner;
    auto* edit = new QLineEdit(&owner);
    owner.show();
    owner.activateWindow();
    // Application-wide keys fire while a window of the program is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&owner, 2000));
    edit->setFocus();
    std::vector<int> fired;
    HotKeySet keys(&owner, [&](int id) { fired.push_back(id); });
    EXPECT_TRUE(keys.Register(3, 112)); // F1
    EXPECT_FALSE(keys.Register(4, 112));
    EXPECT_FALSE(keys.Register(5, 0xFF));
    EXPECT_TRUE(keys.Register(6, 'K'));
    Press(edit, Qt::Key_F1);
    Press(edit, Qt::Key_K);
    EXPECT_EQ(fired, (std::vector<int>{3, 6}));
    keys.Unregister(3);
    keys.Unregister(99);
    Press(edit, Qt::Key_F1);
    EXPECT_EQ(fired.size(), 2u);
    // The freed key can be taken again.
    EXPECT_TRUE(keys.Register(4, 112));
    keys.UnregisterAll();
    EXPECT_FALSE(keys.IsRegistered(6));
}

TEST(HotKeySet, VirtualKeyCodes)
{
    EXPECT_EQ(HotKeySet::QtKeyOf(0x70), Qt::Key_F1);
    EXPECT_EQ(HotKeySet::QtKeyOf(0x87), Qt::Key_F24);
    EXPECT_EQ(HotKeySet::QtKeyOf('7'), Qt::Key_7);
    EXPECT_EQ(HotKeySet::QtKeyOf('Z'), Qt::Key_Z);
    EXPECT_EQ(HotKeySet::QtKeyOf(0x61), int(Qt::KeypadModifier) | Qt::Key_1);
    EXPECT_EQ(HotKeySet::QtKeyOf(0x26), Qt::Key_Up);
    EXPECT_EQ(HotKeySet::QtKeyOf(0x07), 0);
}

} // namespace

}  // namespace platform
