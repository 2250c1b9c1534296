#pragma once
// The side panel at the right of the game view: one tabbed sheet with the
// map, person, skill and friend pages.
#include <QFrame>

#include <string>

namespace platform { class MessageBoxes; }
class QTabWidget;

namespace kestrin {
using namespace ::platform;

class CMyPropertyPage1;
class CMyPropertyPage2;
class CMyPropertyPage3;
class FriendsWindow;
class PageHost;

class CPropertyFrame : public QFrame {
public:
    // site: where the message dialogs' web page comes from.
    CPropertyFrame(PageHost& host, MessageBoxes& boxes, const std::string& site, QWidget* parent);
    void LayoutSheet();
    QTabWidget* Sheet() const { return sheet_; }
    CMyPropertyPage1* MapPage() const { return map_; }
    CMyPropertyPage2* PersonPage() const { return person_; }
    CMyPropertyPage3* SkillPage() const { return skill_; }
    FriendsWindow* FriendPage() const { return friends_; }

    // Display modes 2 and 3, whose sizes follow the window.
    static bool Scaled();
    // A size of the 635 x 520 client scaled to the window's height or width,
    // at least m; outside the scaled modes v itself.
    static int ScaledH(int v, int m);
    static int ScaledW(int v, int m);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:

    QTabWidget* sheet_;
    CMyPropertyPage1* map_;
    CMyPropertyPage2* person_;
    CMyPropertyPage3* skill_;
    FriendsWindow* friends_;
};

}  // namespace kestrin
