#pragma once
// The items and exits panel beside the game view: what the player carries
// with its load, or the room's exits; two radio buttons switch.
#include <QWidget>

class QRadioButton;

namespace kestrin {

class GameSession;
class PageHost;
class RowList;

class ItemExitDlg : public QWidget {
public:
    ItemExitDlg(PageHost& host, QWidget* parent);
    void Layout();
    void FillItems();
    void FillExits();
    void GoExit();
    void OnSelChange();
    void OnDblClk();
    void SetMode(int mode);
    int Mode() const { return mode_; }
    RowList* List() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    PageHost& host_;
    GameSession& session_;
    RowList* list_;
    QRadioButton* items_;
    QRadioButton* exits_;
    int mode_ = 0;
};

}  // namespace kestrin
