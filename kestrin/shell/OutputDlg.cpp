/*
 * Routes general and fight text into two rich-text views and keeps tab, unread counts and visible
 * view in step. The classification setting is read afresh at each call, so appended text follows
 * it at once, while the arrangement of the views follows when Layout next runs. Tab changes arrive
 * through OnTabChange, which settles the counts before it refreshes captions and views.
 */
#include "kestrin/shell/OutputDlg.h"

#include "kestrin/shell/ColorRichEdit.h"
#include "kestrin/state/DisplayState.h"
#include "platform/text/qt/QtText.h"

#include <QTabBar>

#include <algorithm>

namespace kestrin {
using namespace ::platform;

OutputDlg::OutputDlg(const std::string& colorFile, QWidget* parent)
    : QWidget(parent), general_(new ColorRichEdit(this)), fight_(new ColorRichEdit(this)), tabs_(new QTabBar(this))
{
    general_->setObjectName("generalView");
    fight_->setObjectName("fightView");
    general_->LoadColors(colorFile);
    fight_->LoadColors(colorFile);
    fight_->hide();
    tabs_->addTab(QtText::FromGbk("综合"));
    tabs_->addTab(QtText::FromGbk("战斗"));
    tabs_->setCurrentIndex(currentTab_);
    tabs_->hide();
    // Connected last, so the tab signals raised while the tabs are being added do not reach
    // OnTabChange.
    QObject::connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { OnTabChange(i); });
}

bool OutputDlg::Classified() const
{
    return theDisplayState.messageClassification;
}

void OutputDlg::AppendGeneral(std::string_view text)
{
    general_->AppendText(text, false);
    // General text counts as unread only while the fight tab covers it; without classification the
    // general view is the one on show.
    if (Classified() && currentTab_ == 1) {
        generalUnread_ = std::min(generalUnread_ + 1, kUnreadCap);
        UpdateTabCaptions();
    }
}

void OutputDlg::AppendFight(std::string_view text)
{
    if (Classified()) {
        fight_->AppendText(text, true);
        fight_->ScrollToBottom();
        if (currentTab_ != 1) {
            fightUnread_ = std::min(fightUnread_ + 1, kUnreadCap);
            UpdateTabCaptions();
        }
    } else {
        // With one view in use, fight text joins the general text but keeps the true flag that the
        // fight view also gets.
        general_->AppendText(text, true);
    }
}

void OutputDlg::UpdateTabCaptions()
{
    auto caption = [](const char* name, int unread, bool shown) {
        std::string s = name;
        // The count stops at 9999 but the caption shows at most 99, so 250 unread lines read as
        // "(99)".
        if (unread > 0 && !shown)
            s += "(" + std::to_string(std::min(unread, 99)) + ")";
        return QtText::FromGbk(s);
    };
    tabs_->setTabText(0, caption("综合", generalUnread_, currentTab_ == 0));
    tabs_->setTabText(1, caption("战斗", fightUnread_, currentTab_ == 1));
}

void OutputDlg::ShowCurrentTab()
{
    if (Classified() && currentTab_ == 1) {
        general_->hide();
        fight_->show();
        fight_->ScrollToBottom();
    } else {
        fight_->hide();
        general_->show();
    }
}

void OutputDlg::OnTabChange(int index)
{
    // QTabBar reports -1 when no tab is current; that is taken as the general tab.
    currentTab_ = std::max(index, 0);
    if (currentTab_ == 0)
        generalUnread_ = 0;
    else
        fightUnread_ = 0;
    UpdateTabCaptions();
    ShowCurrentTab();
}

void OutputDlg::Layout()
{
    const int w = std::max(width(), 1), h = std::max(height(), 1);
    if (Classified()) {
        // The tab strip takes a third of the height within 18 to 22 pixels: a height of 60 gives
        // 20. A panel of 10 would be swallowed by 18, so it gets 10 / 4 = 2, and the strip is
        // never thinner than 1.
        int t = std::clamp(h / 3, 18, 22);
        if (t >= h)
            t = h / 4;
        t = std::max(t, 1);
        tabs_->setGeometry(0, 0, w, t);
        tabs_->show();
        general_->setGeometry(0, t, w, std::max(h - t, 1));
        fight_->setGeometry(0, t, w, std::max(h - t, 1));
        UpdateTabCaptions();
        ShowCurrentTab();
    } else {
        tabs_->hide();
        fight_->hide();
        general_->setGeometry(0, 0, w, h);
        general_->show();
    }
}

void OutputDlg::resizeEvent(QResizeEvent*)
{
    Layout();
}

void OutputDlg::ClearScreen()
{
    // Without classification both are cleared, as the hidden fight view may still hold lines from
    // when it was on.
    if (!Classified()) {
        general_->Clear();
        fight_->Clear();
    } else if (currentTab_ == 1) {
        fight_->Clear();
    } else {
        general_->Clear();
    }
}

void OutputDlg::ClearAll()
{
    general_->Clear();
    fight_->Clear();
    generalUnread_ = fightUnread_ = 0;
    UpdateTabCaptions();
}

void OutputDlg::SetFontHeight(int twips)
{
    // A point is 20 twips, so 240 becomes 12 points and the clamp allows 5 to 30.
    const double points = std::clamp(twips, 100, 600) / 20.0;
    for (ColorRichEdit* v : {general_, fight_}) {
        QFont f = v->font();
        f.setPointSizeF(points);
        v->setFont(f);
        v->document()->setDefaultFont(f);
        v->update();
    }
}

}  // namespace kestrin
