/*
 * Checks which fonts CjkFonts hands out on this machine, by measuring them. Tests ask for a font,
 * let QFontInfo name the family Qt really matched, and then judge that family, since a QFont keeps
 * the requested name even when another font is drawn. The application object comes first, because
 * Qt's font classes need one.
 */
#include "platform/ui/qt/CjkFonts.h"

#include "platform/ui/qt/tests/TestApp.h"

#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>

namespace platform {

namespace {

// Byte-width columns line up when a Latin letter is half a Chinese character.
void ExpectHalfWidth(const QFont& font)
{
    const QFontMetricsF metrics(font);
    const qreal han = metrics.horizontalAdvance(QStringLiteral("中文"));
    EXPECT_GT(han, 0);
    // Four Latin letters against two Chinese characters: at 16 pixels per character both come to
    // 32, with half a pixel allowed for rounding.
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("abcd")), han, 0.5);
    // Wide letters and spaces must fit the same columns, which a proportional font would fail.
    EXPECT_NEAR(metrics.horizontalAdvance(QStringLiteral("MW  ")), han, 0.5);
}

} // namespace

TEST(CjkFonts, MonospaceDrawsChineseAtTwiceTheLatinWidth)
{
    TestApp();
    const QFont font = CjkFonts::Monospace(12);
    EXPECT_EQ(font.pointSize(), 12);
    const QString family = QFontInfo(font).family();
    EXPECT_TRUE(CjkFonts::IsHalfWidthCjk(family)) << family.toStdString();
    ExpectHalfWidth(font);
}

TEST(CjkFonts, ProportionalAndLatinOnlyFamiliesAreNotHalfWidthCjk)
{
    TestApp();
    EXPECT_FALSE(CjkFonts::IsHalfWidthCjk(QStringLiteral("WenQuanYi Zen Hei")));
    EXPECT_FALSE(CjkFonts::IsHalfWidthCjk(QStringLiteral("DejaVu Sans Mono")));
    EXPECT_FALSE(CjkFonts::IsHalfWidthCjk(QStringLiteral("no such family")));
}

TEST(CjkFonts, WindowsFamiliesResolveToAnInstalledChineseFont)
{
    TestApp();
    const QString names[] = {QStringLiteral("宋体"),   QStringLiteral("SimSun"), QStringLiteral("新宋体"),
                             QStringLiteral("NSimSun"), QStringLiteral("黑体"),  QStringLiteral("simhei"),
                             QStringLiteral("楷体_GB2312"), QStringLiteral("Courier New")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QFont font = CjkFonts::ForFamily(name, 10);
        EXPECT_EQ(font.pointSize(), 10);
        const QString family = QFontInfo(font).family();
        EXPECT_TRUE(CjkFonts::IsHalfWidthCjk(family)) << family.toStdString();
    }
}

TEST(CjkFonts, AProportionalWindowsFamilyStaysAChineseFont)
{
    TestApp();
    const QFont font = CjkFonts::ForFamily(QStringLiteral("微软雅黑"), 9);
    EXPECT_EQ(font.pointSize(), 9);
    QFont exact(QFontInfo(font).family());
    // Without merging, Qt borrows no missing glyphs from other fonts, so the checks below speak
    // for this family alone.
    exact.setStyleStrategy(QFont::NoFontMerging);
    EXPECT_GT(QFontMetricsF(exact).horizontalAdvance(QStringLiteral("中")), 0);
    // The code point of the same character; a width alone could come from a missing-glyph box.
    EXPECT_TRUE(QFontMetricsF(exact).inFontUcs4(0x4E2D));
}

}  // namespace platform
