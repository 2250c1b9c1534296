/*
 * Shows the player's values in one list that fills the widget, loaded at construction and again by
 * each FillPersonPage call.
 */
#include "kestrin/menus/qt/CMyPropertyPage2.h"

#include "kestrin/menus/PageRows.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"

namespace kestrin {

CMyPropertyPage2::CMyPropertyPage2(PageHost& host, QWidget* parent)
    : QWidget(parent), session_(host.Session()), list_(new RowList(this))
{
    list_->setObjectName("personList");
    FillPersonPage();
}

void CMyPropertyPage2::FillPersonPage()
{
    // Without a player the old rows stay.
    if (const Character* p = session_.Player())
        list_->SetRows(PageRows::PersonPage(*p), false);
}

void CMyPropertyPage2::resizeEvent(QResizeEvent*)
{
    // Under 20 pixels either way the list keeps its last geometry.
    if (width() >= 20 && height() >= 20)
        list_->setGeometry(0, 0, width(), height());
}

}  // namespace kestrin
