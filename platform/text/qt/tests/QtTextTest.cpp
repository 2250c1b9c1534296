/*
 * Checks the round trip between GBK and QString, the replacement of a bad byte, and tooltip
 * escaping.
 */
#include "platform/text/qt/QtText.h"

#include <gtest/gtest.h>

namespace platform {

TEST(QtText, ConvertsAtTheWidgetBoundary)
{
    // This narrow literal is GBK only through the build's execution charset.
    const std::string gbk = "【系统】欢迎";
    QString q = QtText::FromGbk(gbk);
    EXPECT_EQ(q, QString::fromUtf16(u"【系统】欢迎"));
    EXPECT_EQ(QtText::ToGbk(q), gbk);
    EXPECT_EQ(QtText::FromGbk("a\xFF"), QString::fromUtf16(u"a\uFFFD"));
}

TEST(QtText, PlainTipsEscapeWhatLooksLikeMarkup)
{
    EXPECT_EQ(QtText::PlainTip(""), "");
    EXPECT_EQ(QtText::PlainTip("<b>x</b> & y"), "<p style='white-space:pre'>&lt;b&gt;x&lt;/b&gt; &amp; y</p>");
}

}  // namespace platform
