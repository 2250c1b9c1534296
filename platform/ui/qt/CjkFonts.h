#pragma once
// Chinese-capable fonts for the windows. Game text lines up columns by byte
// count ("%-14s"), so the console needs a font whose Latin letters are half
// as wide as a Chinese character, as the Windows CJK fonts draw them.
#include <QFont>
#include <QString>

namespace platform {

class CjkFonts {
public:
    // An installed CJK font with half-width Latin letters at this size.
    static QFont Monospace(int pointSize);

    // The installed font that stands in for a Windows CJK family name
    // ("宋体", "SimSun", "黑体", ...); a family installed under that name is
    // taken as it is.
    static QFont ForFamily(const QString& windowsFamily, int pointSize);

    // Whether the family draws Chinese and its Latin letters are all half a
    // Chinese character wide.
    static bool IsHalfWidthCjk(const QString& family);
};

}  // namespace platform
