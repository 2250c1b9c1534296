/*
 * Holds the pages as tabs of one sheet and keeps that sheet filling the frame's inside. Resizing
 * and changing the tab both end in LayoutSheet. The font size is worked out once, in the
 * constructor, from the display state at that moment.
 */
#include "kestrin/shell/CPropertyFrame.h"

#include "kestrin/dialogs/FriendsWindow.h"

#include "kestrin/shell/CMyPropertyPage1.h"
#include "kestrin/shell/CMyPropertyPage2.h"
#include "kestrin/shell/CMyPropertyPage3.h"
#include "kestrin/shell/UiSession.h"
#include "kestrin/state/DisplayState.h"

#include <QTabBar>
#include <QTabWidget>

#include <algorithm>

CPropertyFrame::CPropertyFrame(UiSession& session, MessageBoxes& boxes, const std::string& site, QWidget* parent)
    : QFrame(parent), sheet_(new QTabWidget(this))
{
    setObjectName("sideFrame");
    setFrameShape(QFrame::Box);
    sheet_->setObjectName("propertySheet");
    sheet_->setFocusPolicy(Qt::NoFocus);
    sheet_->tabBar()->setFocusPolicy(Qt::NoFocus);
    map_ = new CMyPropertyPage1(session, sheet_);
    person_ = new CMyPropertyPage2(session, sheet_);
    skill_ = new CMyPropertyPage3(session, sheet_);
    friends_ = new FriendsWindow(session, boxes, site, sheet_);
    sheet_->addTab(map_, QStringLiteral("地图"));
    sheet_->addTab(person_, QStringLiteral("人物"));
    sheet_->addTab(skill_, QStringLiteral("武功"));
    sheet_->addTab(friends_, QStringLiteral("好友"));
    QFont f = font();
    const DisplayState& d = theDisplayState;
    const bool scaled = d.displayMode == 2 || d.displayMode == 3;
    // In the scaled modes 12 pixels belong to a client height of 520: a height of 780 gives 18,
    // and small heights stop at 10.
    f.setPixelSize(scaled ? std::max(10, MulDiv(12, d.clientHeight, 520)) : 12);
    setFont(f);
    connect(sheet_, &QTabWidget::currentChanged, this, [this] { LayoutSheet(); });
}

void CPropertyFrame::LayoutSheet()
{
    const QRect r = contentsRect();
    // While the frame has no inner area the sheet keeps its last geometry.
    if (r.width() <= 0 || r.height() <= 0)
        return;
    sheet_->setGeometry(r);
}

void CPropertyFrame::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    LayoutSheet();
}
