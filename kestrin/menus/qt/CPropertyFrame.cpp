/*
 * Builds the tabbed sheet with its four pages and keeps fonts and tab height in step with the
 * client size held in theDisplayState. The constructor sets the starting fonts; LayoutSheet renews
 * them in the scaled modes and fits the sheet into the frame on every resize and tab change. The
 * static size helpers also serve the pages' own layouts.
 */
#include "kestrin/menus/qt/CPropertyFrame.h"

#include "kestrin/menus/qt/CMyPropertyPage1.h"
#include "kestrin/menus/qt/CMyPropertyPage2.h"
#include "kestrin/menus/qt/CMyPropertyPage3.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/social/qt/FriendsWindow.h"
#include "kestrin/state/DisplayState.h"

#include "platform/ui/qt/CjkFonts.h"

#include <QFontMetrics>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

namespace kestrin {
using namespace ::platform;

CPropertyFrame::CPropertyFrame(PageHost& host, MessageBoxes& boxes, const std::string& site, QWidget* parent)
    : QFrame(parent), sheet_(new QTabWidget(this))
{
    setObjectName("sideFrame");
    setFrameShape(QFrame::Box);
    sheet_->setObjectName("propertySheet");
    sheet_->setFocusPolicy(Qt::NoFocus);
    sheet_->tabBar()->setFocusPolicy(Qt::NoFocus);
    map_ = new CMyPropertyPage1(host, sheet_);
    person_ = new CMyPropertyPage2(host, sheet_);
    skill_ = new CMyPropertyPage3(host, sheet_);
    friends_ = new FriendsWindow(host.Session(), boxes, site, sheet_);
    sheet_->addTab(map_, QStringLiteral("地图"));
    sheet_->addTab(person_, QStringLiteral("人物"));
    sheet_->addTab(skill_, QStringLiteral("武功"));
    sheet_->addTab(friends_, QStringLiteral("好友"));
    QFont f = CjkFonts::ForFamily(QStringLiteral("宋体"), 9);
    const DisplayState& d = theDisplayState;
    // The pixel size replaces the 9 points given above. In a scaled mode with a client height of
    // 780 it is 12 * 780 / 520 = 18.
    f.setPixelSize(Scaled() ? MulDiv(12, d.clientHeight, 520) : 12);
    setFont(f);
    // The pages' controls: SimSun 9 points, scaled with the window in modes 2 and 3.
    const QFont pages = CjkFonts::ForFamily(QStringLiteral("SimSun"), Scaled() ? std::max(9, MulDiv(9, d.clientHeight, 520)) : 9);
    // The casts give the braced list one element type, which the loop needs.
    for (QWidget* page : {static_cast<QWidget*>(map_), static_cast<QWidget*>(person_), static_cast<QWidget*>(skill_),
                          static_cast<QWidget*>(friends_)})
        page->setFont(pages);
    // Connected after the tabs are added, so the change of current tab caused by the first addTab
    // does not start a layout.
    connect(sheet_, &QTabWidget::currentChanged, this, [this] { LayoutSheet(); });
}

bool CPropertyFrame::Scaled()
{
    return theDisplayState.displayMode == 2 || theDisplayState.displayMode == 3;
}

int CPropertyFrame::ScaledH(int v, int m)
{
    // For v = 24 and m = 24, a client height of 780 gives 36, while 260 gives 12 and is raised to
    // 24. Outside the scaled modes m has no effect.
    return Scaled() ? std::max(m, MulDiv(v, theDisplayState.clientHeight, 520)) : v;
}

int CPropertyFrame::ScaledW(int v, int m)
{
    return Scaled() ? std::max(m, MulDiv(v, theDisplayState.clientWidth, 635)) : v;
}

void CPropertyFrame::LayoutSheet()
{
    if (Scaled()) {
        // The frame font follows the window's height; the tab strip grows with it.
        QFont f = CjkFonts::ForFamily(QStringLiteral("SimSun"), 9);
        // The floor of 10 keeps text readable in a low window: at height 400 the scaled value
        // would be about 9.
        f.setPixelSize(ScaledH(12, 10));
        setFont(f);
        sheet_->setFont(f);
        sheet_->tabBar()->setFont(f);
        // The style sheet fixes the tab height, so it has to be derived from the new font or
        // larger captions would be cut.
        const int tabHeight = std::max(18, QFontMetrics(f).height() + 10);
        sheet_->tabBar()->setStyleSheet(QStringLiteral("QTabBar::tab { height: %1px; }").arg(tabHeight));
        for (QWidget* page : {static_cast<QWidget*>(map_), static_cast<QWidget*>(person_),
                              static_cast<QWidget*>(skill_), static_cast<QWidget*>(friends_)}) {
            page->setFont(f);
            // A widget with a font of its own does not inherit the page's, so the font is set on
            // every descendant.
            for (QWidget* child : page->findChildren<QWidget*>())
                child->setFont(f);
        }
    }
    const QRect r = contentsRect();
    // A frame without inner room leaves the sheet's geometry alone, though the fonts above are
    // already updated.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    sheet_->setGeometry(r);
}

void CPropertyFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutSheet();
}

}  // namespace kestrin
