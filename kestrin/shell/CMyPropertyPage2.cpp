/*
 * Shows the player's values in one row list that covers the page. The list is filled once on
 * construction; after that, FillPersonPage has to be called to take over new values.
 */
#include "kestrin/shell/CMyPropertyPage2.h"

#include "kestrin/menus/PageRows.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/shell/RowList.h"
#include "kestrin/shell/UiSession.h"

CMyPropertyPage2::CMyPropertyPage2(UiSession& session, QWidget* parent) : QWidget(parent), session_(session), list_(new RowList(this))
{
    list_->setObjectName("personList");
    FillPersonPage();
}

void CMyPropertyPage2::FillPersonPage()
{
    // Without a player the rows shown before stay.
    if (const Character* p = session_.Player())
        list_->SetRows(PageRows::PersonPage(*p), false);
}

void CMyPropertyPage2::resizeEvent(QResizeEvent*)
{
    if (width() >= 20 && height() >= 20)
        list_->setGeometry(0, 0, width(), height());
}
