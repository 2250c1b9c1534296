/*
 * Chooses an installed font that draws Chinese for a wanted point size. A Windows family name is
 * looked up in a table of styles: a known style goes through a list of preferred families, while
 * an unknown name is taken as it stands if it is installed and draws Chinese. Where that gives
 * nothing, the half-width family found by measuring glyphs is used, and failing that the system's
 * fixed-pitch font. The half-width family and the choice per style stay in static variables after
 * the first search, so a font installed later does not change them.
 */
#include "platform/ui/qt/CjkFonts.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QRawFont>
#include <QStringList>

#include <cmath>
#include <map>

namespace platform {

namespace {

enum class Style { Serif, Sans };

// Known half-width CJK families, best first; the search below finds others.
const QStringList& MonospaceFamilies()
{
    static const QStringList families = {
        QStringLiteral("WenQuanYi Zen Hei Mono"), QStringLiteral("WenQuanYi Micro Hei Mono"),
        QStringLiteral("Noto Sans Mono CJK SC"),  QStringLiteral("Noto Sans Mono CJK TC"),
        QStringLiteral("Sarasa Mono SC"),         QStringLiteral("Source Han Mono SC"),
    };
    return families;
}

const QStringList& StyleFamilies(Style style)
{
    static const QStringList serif = {
        QStringLiteral("AR PL UMing CN"),     QStringLiteral("AR PL SungtiL GB"),
        QStringLiteral("Noto Serif CJK SC"),  QStringLiteral("Source Han Serif SC"),
        QStringLiteral("AR PL UKai CN"),
    };
    static const QStringList sans = {
        QStringLiteral("WenQuanYi Zen Hei"),  QStringLiteral("WenQuanYi Micro Hei"),
        QStringLiteral("Noto Sans CJK SC"),   QStringLiteral("Source Han Sans SC"),
        QStringLiteral("Droid Sans Fallback"),
    };
    return style == Style::Serif ? serif : sans;
}

bool IsInstalled(const QString& family)
{
    return QFontDatabase::families().contains(family, Qt::CaseInsensitive);
}

bool DrawsChinese(const QString& family)
{
    // The database's list of writing systems is asked first, so a raw font is loaded only for
    // families listed for Simplified Chinese.
    if (!QFontDatabase::writingSystems(family).contains(QFontDatabase::SimplifiedChinese))
        return false;
    // The family's own glyph, not one borrowed from a fallback font.
    QFont font(family);
    font.setStyleStrategy(QFont::NoFontMerging);
    // One very common character, U+4E2D, stands as the sample for the whole script.
    return QRawFont::fromFont(font).supportsCharacter(QChar(0x4E2D));
}

QFont Sized(const QString& family, int pointSize)
{
    // A size of zero or less becomes 12 points, since Qt wants a positive size; the hint steers Qt
    // to a typewriter face if the family cannot be matched.
    QFont font(family, pointSize > 0 ? pointSize : 12);
    font.setStyleHint(QFont::TypeWriter);
    return font;
}

QString FindMonospace()
{
    for (const QString& family : MonospaceFamilies())
        if (IsInstalled(family) && CjkFonts::IsHalfWidthCjk(family))
            return family;
    // None of the known names fitted, so each family listed for Simplified Chinese is measured and
    // the first that passes wins.
    for (const QString& family : QFontDatabase::families(QFontDatabase::SimplifiedChinese))
        if (CjkFonts::IsHalfWidthCjk(family))
            return family;
    return {};
}

QString FindStyled(Style style)
{
    for (const QString& family : StyleFamilies(style))
        if (IsInstalled(family) && DrawsChinese(family))
            return family;
    return {};
}

const QString& MonospaceFamily()
{
    // Fonts are installed before the program starts; one search is enough.
    static const QString family = FindMonospace();
    return family;
}

// The style a Windows family name stands for, or nothing for names it does
// not know.
bool WindowsStyle(const QString& name, Style& style, bool& halfWidth)
{
    struct Known {
        const char16_t* name;
        Style style;
        bool halfWidth;
    };
    static const Known known[] = {
        {u"宋体", Style::Serif, true},         {u"SimSun", Style::Serif, true},
        {u"新宋体", Style::Serif, true},       {u"NSimSun", Style::Serif, true},
        {u"仿宋", Style::Serif, true},         {u"FangSong", Style::Serif, true},
        {u"仿宋_GB2312", Style::Serif, true},  {u"FangSong_GB2312", Style::Serif, true},
        {u"楷体", Style::Serif, true},         {u"KaiTi", Style::Serif, true},
        {u"楷体_GB2312", Style::Serif, true},  {u"KaiTi_GB2312", Style::Serif, true},
        {u"黑体", Style::Sans, true},          {u"SimHei", Style::Sans, true},
        {u"微软雅黑", Style::Sans, false},     {u"Microsoft YaHei", Style::Sans, false},
        {u"幼圆", Style::Sans, true},          {u"YouYuan", Style::Sans, true},
    };
    // The whole name must match apart from case: "simsun" finds SimSun, a longer name does not.
    // Without a match both outputs keep the caller's values.
    for (const Known& k : known) {
        if (name.compare(QString::fromUtf16(k.name), Qt::CaseInsensitive) == 0) {
            style = k.style;
            halfWidth = k.halfWidth;
            return true;
        }
    }
    return false;
}

} // namespace

bool CjkFonts::IsHalfWidthCjk(const QString& family)
{
    if (!DrawsChinese(family))
        return false;
    QFont font(family);
    font.setPixelSize(32);
    font.setStyleStrategy(QFont::NoFontMerging);
    // Qt silently puts another font in place of one it cannot match; measuring that one would
    // credit this family with the wrong widths.
    if (QFontInfo(font).family().compare(family, Qt::CaseInsensitive) != 0)
        return false;
    const QFontMetricsF metrics(font);
    const qreal han = metrics.horizontalAdvance(QString(QChar(0x4E2D)));
    if (han <= 0)
        return false;
    // With a Chinese advance of 32, a Latin advance must lie between 15.75 and 16.25: 15.5 doubles
    // to 31, is off by 1 and fails. M and W are wide and i is narrow, so a proportional font fails
    // on one of them.
    for (const char* latin : {"M", "i", "W", "1", " "}) {
        if (std::abs(metrics.horizontalAdvance(QString::fromLatin1(latin)) * 2 - han) > 0.5)
            return false;
    }
    return true;
}

QFont CjkFonts::Monospace(int pointSize)
{
    const QString& family = MonospaceFamily();
    if (!family.isEmpty())
        return Sized(family, pointSize);
    // No such font installed: a fixed-pitch font still keeps Latin columns.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(pointSize > 0 ? pointSize : 12);
    return font;
}

QFont CjkFonts::ForFamily(const QString& windowsFamily, int pointSize)
{
    Style style = Style::Sans;
    bool halfWidth = true;
    if (!WindowsStyle(windowsFamily, style, halfWidth)) {
        if (IsInstalled(windowsFamily) && DrawsChinese(windowsFamily))
            return Sized(windowsFamily, pointSize);
        return Monospace(pointSize);
    }
    // Keyed by style and width, not by name, so SimSun and KaiTi share one entry. An empty string
    // is kept too and means that nothing was found.
    static std::map<std::pair<int, bool>, QString> chosen;
    auto [it, fresh] = chosen.try_emplace({static_cast<int>(style), halfWidth});
    if (fresh) {
        // For SimSun this is the first serif family that draws Chinese. If its Latin letters are
        // not half width, the half-width family replaces it; if there is no such family, the serif
        // one stays.
        QString family = FindStyled(style);
        // Windows' CJK fonts draw Latin at half width; columns matter more
        // than the style of the strokes.
        if (halfWidth && !family.isEmpty() && !IsHalfWidthCjk(family))
            family = MonospaceFamily().isEmpty() ? family : MonospaceFamily();
        if (family.isEmpty())
            family = MonospaceFamily();
        it->second = family;
    }
    if (it->second.isEmpty())
        return Monospace(pointSize);
    return Sized(it->second, pointSize);
}

}  // namespace platform
