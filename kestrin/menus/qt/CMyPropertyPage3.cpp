/*
 * Shows one list in two modes, chosen by the radio buttons: mode_ 0 lists skills and mode_ 1
 * spells. Each button sets mode_ and refills the list, and the selection and double-click handlers
 * read mode_ to decide what a row's key means. The key stored with a row therefore has to match
 * the mode it was filled in.
 */
#include "kestrin/menus/qt/CMyPropertyPage3.h"

#include "kestrin/menus/MenuText.h"
#include "kestrin/menus/PageRows.h"
#include "kestrin/menus/qt/CPropertyFrame.h"
#include "kestrin/menus/qt/PageHost.h"
#include "kestrin/menus/qt/RowList.h"
#include "kestrin/session/game/CommandText.h"
#include "kestrin/session/game/GameSession.h"
#include "kestrin/session/model/Character.h"
#include "platform/text/TextCodec.h"

#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace kestrin {
using namespace ::platform;

CMyPropertyPage3::CMyPropertyPage3(PageHost& host, QWidget* parent)
    : QWidget(parent), host_(host), session_(host.Session()), list_(new RowList(this)), skills_(new QRadioButton(QStringLiteral("技能"), this)),
      magic_(new QRadioButton(QStringLiteral("法术"), this))
{
    list_->setObjectName("skillList");
    skills_->setObjectName("skillMode");
    magic_->setObjectName("magicMode");
    skills_->setFocusPolicy(Qt::NoFocus);
    magic_->setFocusPolicy(Qt::NoFocus);
    skills_->setChecked(true);
    connect(skills_, &QRadioButton::clicked, this, [this] { OnSkillMode(); });
    connect(magic_, &QRadioButton::clicked, this, [this] { OnMagicMode(); });
    connect(list_, &QListWidget::itemSelectionChanged, this, [this] { OnListSelChange(); });
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnListDblClk(); });
    FillSkillList();
}

void CMyPropertyPage3::FillSkillList()
{
    const Character* p = session_.Player();
    if (!p) {
        // Unlike a plain early return, this empties the list, so no rows of a former player
        // remain.
        list_->SetRows({}, false);
        return;
    }
    bool requested = false;
    list_->SetRows(PageRows::SkillList(session_, *p, mode_ == 1, &requested), false);
    // The flush waits until all rows are built and runs only if SkillList raised the flag.
    if (requested)
        session_.FlushBatch();
}

void CMyPropertyPage3::OnSkillMode()
{
    mode_ = 0;
    FillSkillList();
}

void CMyPropertyPage3::OnMagicMode()
{
    mode_ = 1;
    FillSkillList();
}

void CMyPropertyPage3::OnListSelChange()
{
    if (!session_.Player())
        return;
    int32_t item = 0;
    std::string key;
    if (!list_->Selected(&item, &key)) {
        // Losing the selection hides the pop-up panel, while a selected row with an empty key
        // leaves it as it is.
        host_.ShowPopup(false, false);
        return;
    }
    if (key.empty())
        return;
    if (mode_ == 1)
        host_.BuildSpellTip(key.c_str());
    else
        host_.BuildSkillTip(key.c_str());
}

void CMyPropertyPage3::OnListDblClk()
{
    int32_t item = 0;
    std::string key;
    // Skill rows do nothing on a double click; casting needs mode 1, a player and a row with a
    // key.
    if (mode_ != 1 || !session_.Player() || !list_->Selected(&item, &key) || key.empty())
        return;
    WorldObject* target = session_.GetSelectedObject();
    char skill[256];
    char spell[41];
    // The key holds skill and spell in one text. It is copied because SplitFirstWord needs a
    // writable buffer; spell takes at most 40 bytes and the terminator.
    TextCodec::CopyField(skill, sizeof skill, key);
    SplitFirstWord(skill, spell, sizeof spell);
    const std::string kind = session_.BestSkillKind(session_.Player(), skill);
    // With no object selected the target is sent as 0, giving "cast 0" followed by kind and spell.
    session_.SendCommand(MenuText::Format("cast %ld %s %s", static_cast<long>(target ? target->GetInt("object") : 0), kind.c_str(), spell).c_str());
}

void CMyPropertyPage3::resizeEvent(QResizeEvent*)
{
    const int w = width(), h = height();
    if (w < 40 || h < 40)
        return;
    using F = CPropertyFrame;
    const int GP = F::ScaledW(12, 12);
    // Each button is as wide as its caption and the mark beside it.
    const QFontMetrics fm(font());
    int W = std::max({F::ScaledW(60, 60), fm.horizontalAdvance(skills_->text()) + 28,
                      fm.horizontalAdvance(magic_->text()) + 28});
    const int H = std::max(F::ScaledH(16, 16), fm.height() + 4);
    // Buttons too wide for the page share what is left. Unscaled with w = 150 and W = 70, 12 + 140
    // exceeds 146, so W becomes (150 - 16) / 2 = 67 and X = 2.
    if (GP + 2 * W > w - 4)
        W = std::max((w - GP - 4) / 2, 40);
    // The list gives up at least H + 8 pixels and the buttons sit 2 above the bottom edge, which
    // leaves 6 or more between them.
    const int B = std::max(F::ScaledH(24, 24), H + 8);
    const int X = std::max((w - 2 * W - GP) / 2, 2);
    const int Y = std::max(h - H - 2, 0);
    skills_->setGeometry(X, Y, W, H);
    magic_->setGeometry(X + GP + W, Y, W, H);
    list_->setGeometry(0, 0, w, h - B);
}

}  // namespace kestrin
