#pragma once
// The person page: a fixed sheet of the player's character values.
#include <QWidget>

namespace kestrin {

class GameSession;
class PageHost;
class RowList;

class CMyPropertyPage2 : public QWidget {
public:
    CMyPropertyPage2(PageHost& host, QWidget* parent);
    void FillPersonPage();
    RowList* List() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    GameSession& session_;
    RowList* list_;
};

}  // namespace kestrin
