#pragma once
// The person page: a fixed sheet of the player's character values.
#include <QWidget>

class RowList;
class UiSession;

class CMyPropertyPage2 : public QWidget {
public:
    CMyPropertyPage2(UiSession& session, QWidget* parent);
    void FillPersonPage();
    RowList* List() const { return list_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    UiSession& session_;
    RowList* list_;
};
