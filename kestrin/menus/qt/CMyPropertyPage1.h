#pragma once
// The map page: what is in the room (or the two fighting teams) and the
// player's HP and MP bars.
#include <QWidget>

namespace kestrin {

class GameSession;
class PageHost;
class RowList;

class CMyPropertyPage1 : public QWidget {
public:
    CMyPropertyPage1(PageHost& host, QWidget* parent);
    void FillSceneList();
    void Repaint();
    void OnListSelChange();
    void OnListDblClk();
    RowList* List() const { return list_; }
    QRect HpBar() const { return hpBar_; }
    QRect MpBar() const { return mpBar_; }
    QRect HpLabel() const { return hpLabel_; }
    QRect MpLabel() const { return mpLabel_; }
    QRect Group() const { return group_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PageHost& host_;
    GameSession& session_;
    RowList* list_;
    QRect hpBar_, mpBar_, group_;
    QRect hpLabel_, mpLabel_;
};

}  // namespace kestrin
