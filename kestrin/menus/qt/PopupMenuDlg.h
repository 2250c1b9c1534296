#pragma once
// The small panel over the game view that lists the current menu's commands
// or shows a titled text. A child widget that never takes the focus: clicks
// act without leaving the game view or the command bar.
#include <QFont>
#include <QRect>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kestrin {

class GameSession;
class PageHost;

class PopupMenuDlg : public QWidget {
public:
    static constexpr int kRows = 7;
    // Longest command a row may send; a longer one is refused.
    static constexpr std::size_t kCommandMax = 79;
    static constexpr int64_t kClickGuardMs = 250;
    static constexpr int64_t kRightClickGuardMs = 400;

    struct PopupItem {
        std::string label;
        std::string command;
        int32_t data = 0;
    };

    PopupMenuDlg(PageHost& host, QWidget* parent);

    void SetTitle(const std::string& title);
    void SetText(const std::string& title, const std::string& body);
    void AddItem(const std::string& label, const std::string& command, int32_t data);
    void Clear();
    void MakeFont(int height);
    void CalcSize(int* width, int* height) const;
    void ApplyStyle();
    void MarkShown();
    int HitTestRow(int x, int y);
    void NextPage();

    int Mode() const { return mode_; }
    bool Paging() const { return paging_; }
    int FirstItem() const { return firstItem_; }
    int HoveredRow() const { return hovered_; }
    const std::vector<PopupItem>& Items() const { return items_; }
    const std::string& Title() const { return title_; }
    const std::string& Body() const { return body_; }
    QRect PageRow() const { return pageRow_; }
    // Where row 1-7 lies, for clicks from tests.
    QPoint RowCenter(int row) const;
    // Milliseconds; a steady clock unless set.
    std::function<int64_t()> clock;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int LineHeight() const { return lineHeight_ > 0 ? lineHeight_ : 16; }
    int TitleHeight() const { return titleHeight_ > 0 ? titleHeight_ : 12; }
    int64_t Now() const;
    void Click(int x, int y);

    PageHost& host_;
    GameSession& session_;
    int lineHeight_ = 16;
    int titleHeight_ = 12;
    std::string title_;
    std::string body_;
    std::vector<PopupItem> items_;
    int hovered_ = 0;
    int firstItem_ = 0;
    int mode_ = 1;
    QFont font_;
    bool paging_ = false;
    QRect pageRow_;
    bool guard_ = false;
    int64_t guardTime_ = 0;
    int64_t shownTime_ = 0;
};

}  // namespace kestrin
