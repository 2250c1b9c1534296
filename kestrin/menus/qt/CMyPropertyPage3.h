#pragma once
// The skill page: the player's skills, or the spells of the usable skills;
// a selected row shows its tooltip, a double-clicked spell is cast.
#include <QWidget>

class QRadioButton;

namespace kestrin {

class GameSession;
class PageHost;
class RowList;

class CMyPropertyPage3 : public QWidget {
public:
    CMyPropertyPage3(PageHost& host, QWidget* parent);
    void FillSkillList();
    void OnSkillMode();
    void OnMagicMode();
    void OnListSelChange();
    void OnListDblClk();
    RowList* List() const { return list_; }
    int Mode() const { return mode_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageHost& host_;
    GameSession& session_;
    RowList* list_;
    QRadioButton* skills_;
    QRadioButton* magic_;
    int mode_ = 0;
};

}  // namespace kestrin
