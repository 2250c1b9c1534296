#pragma once
// The side panel at the right of the game view: one tabbed sheet with the
// map, person and skill pages (the friend page joins it as its fourth tab).
#include <QFrame>

class CMyPropertyPage1;
class CMyPropertyPage2;
class CMyPropertyPage3;
class QTabWidget;
class UiSession;

class CPropertyFrame : public QFrame {
public:
    CPropertyFrame(UiSession& session, QWidget* parent);
    void LayoutSheet();
    QTabWidget* Sheet() const { return sheet_; }
    CMyPropertyPage1* MapPage() const { return map_; }
    CMyPropertyPage2* PersonPage() const { return person_; }
    CMyPropertyPage3* SkillPage() const { return skill_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QTabWidget* sheet_;
    CMyPropertyPage1* map_;
    CMyPropertyPage2* person_;
    CMyPropertyPage3* skill_;
};
