/*
 * Splits the page into a list above and a status box below. resizeEvent computes the label and bar
 * rectangles that paintEvent later draws, so the layout must run before a paint can show them in
 * place. FillSceneList loads rows from the current room, and the list's signals lead back to the
 * session as a selection, an object menu or a command.
 */
#include "kestrin/menus/qt/CMyPropertyPage1.h"

#include "kestrin/menus/PageRows.h"
#include "kestrin/menus/qt/CPropertyFrame.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "kestrin/session/model/Room.h"

#include <QPainter>

#include <algorithm>

namespace kestrin {

CMyPropertyPage1::CMyPropertyPage1(PageHost& host, QWidget* parent)
    : QWidget(parent), host_(host), session_(host.Session()), list_(new RowList(this))
{
    list_->setObjectName("mapList");
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnListSelChange(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnListDblClk(); });
    // Rows with an id of zero or less open no menu on a single click. The object is selected first
    // because the host builds the menu from the current selection.
    list_->onLeftRelease = [this] {
        int32_t item = 0;
        if (list_->Selected(&item) && item > 0) {
            session_.SelectObject(item);
            host_.OpenObjectMenu();
        }
    };
}

void CMyPropertyPage1::FillSceneList()
{
    if (!session_.Player())
        return;
    list_->SetRows(PageRows::SceneList(session_.CurrentRoom(), session_.Player()), true);
}

void CMyPropertyPage1::Repaint()
{
    repaint();
}

void CMyPropertyPage1::OnListSelChange()
{
    list_->SelectRowObject(host_);
}

void CMyPropertyPage1::OnListDblClk()
{
    int32_t item = 0;
    if (!session_.Player() || !list_->Selected(&item))
        return;
    // In a fight room the row with id -1 stands for no object: double-clicking it sends "halt".
    // Other selected rows open the object menu.
    if (session_.CurrentRoom().GetInt("is_fightroom") != 0 && item == -1)
        session_.SendCommand("halt");
    else
        host_.OpenObjectMenu();
}

void CMyPropertyPage1::resizeEvent(QResizeEvent*)
{
    const int W = width(), H = height();
    // Below this size the previous rectangles stay in use.
    if (W < 40 || H < 60)
        return;
    using F = CPropertyFrame;
    int G = 42, LW = 24, LX = 9, RP = 14, BH = 8, BX = 30, LH = 12;
    if (F::Scaled()) {
        G = F::ScaledH(48, 48);
        LW = F::ScaledW(24, 24);
        LH = F::ScaledH(12, 12);
        BH = F::ScaledH(8, 8);
        RP = F::ScaledH(16, 16);
        LX = F::ScaledW(9, 9);
        BX = LX + LW + 4;
    }
    // The box must hold two text rows RP apart plus 12 pixels of margin. Unscaled that is 14 + 12
    // + 12 = 38, so the 42 stands.
    G = std::max(G, RP + LH + 12);
    const int L = H - G;
    list_->setGeometry(0, 0, W, L);
    group_ = QRect(3, L + 1, W - 6, G - 2);
    // M is the height left over by the two rows, and the rows start at two thirds of it. Unscaled
    // with H = 300: L = 258, M = 14, T = 259 + 7 + 2 = 268, and the rows end at 294, inside the
    // limit of 297.
    const int M = G - 2 - RP - LH;
    int T = std::max(L + 1 + M / 2 + M / 6, L + 5);
    if (T + RP + LH > H - 3)
        T = H - RP - LH - 3;
    const int BW = std::max(W - BX - 10, 10);
    hpLabel_ = QRect(LX, T, LW, LH);
    mpLabel_ = QRect(LX, T + RP, LW, LH);
    hpBar_ = QRect(BX, T + (LH - BH) / 2, BW, BH);
    mpBar_ = QRect(BX, T + RP + (LH - BH) / 2, BW, BH);
}

void CMyPropertyPage1::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::gray);
    p.drawRect(group_);
    p.setPen(Qt::black);
    p.drawText(hpLabel_, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("HP:"));
    p.drawText(mpLabel_, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("MP:"));
    const Character* c = session_.Player();
    if (!c)
        return;
    const auto bar = [&](const QRect& area, int edge, const QColor& colour) {
        p.setBrush(colour);
        p.drawRect(QRect(QPoint(area.left(), area.top()), QPoint(edge, area.bottom())));
    };
    p.setPen(QColor(255, 255, 0));
    const int32_t maxHp = c->GetInt("max_hp");
    // Painting order matters, as each bar covers the one before: white for the full width, yellow
    // up to eff_hp, red up to hp. The yellow left visible is the gap between hp and eff_hp.
    bar(hpBar_, hpBar_.right(), Qt::white);
    bar(hpBar_, PageRows::BarEdge(hpBar_.left(), hpBar_.width(), c->GetInt("eff_hp"), maxHp), QColor(255, 255, 0));
    bar(hpBar_, PageRows::BarEdge(hpBar_.left(), hpBar_.width(), c->GetInt("hp"), maxHp), QColor(255, 0, 0));
    const int32_t maxMp = c->GetInt("max_mp");
    // Without a positive max_mp the label stands alone with no bar.
    if (maxMp > 0) {
        bar(mpBar_, mpBar_.right(), Qt::white);
        bar(mpBar_, PageRows::BarEdge(mpBar_.left(), mpBar_.width(), c->GetInt("mp"), maxMp), QColor(0, 0, 255));
    }
}

}  // namespace kestrin
