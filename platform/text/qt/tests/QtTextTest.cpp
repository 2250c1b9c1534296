#include "platform/text/qt/QtText.h"

#include <gtest/gtest.h>

TEST(QtText, ConvertsAtTheWidgetBoundary)
{
    const std::string gbk = "【系统】欢迎";
    QString q = QtText::FromGbk(gbk);
    EXPECT_EQ(q, QString::fromUtf16(u"【系统】欢迎"));
    EXPECT_EQ(QtText::ToGbk(q), gbk);
    EXPECT_EQ(QtText::FromGbk("a\xFF"), QString::fromUtf16(u"a\uFFFD"));
}
