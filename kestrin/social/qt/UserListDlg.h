#pragma once
// The users online, one page of the server's list at a time.
#include <QDialog>
#include <cstdint>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

namespace kestrin {

class GameSession;

class UserListDlg : public QDialog {
public:
    static constexpr int32_t kPageSize = 12;

    explicit UserListDlg(GameSession& session, QWidget* parent = nullptr);

    // Page 0, and the request for it with the session's filter.
    void RequestFirstPage();
    static int32_t PageCount(int32_t total);
    void Refill();
    void OnNextPage();
    void OnPrevPage();
    void OnSelChange();
    void OnToggleFriend();

    int32_t Page() const { return page_; }
    int32_t Total() const { return total_; }
    QListWidget* List() const { return list_; }
    QPushButton* ToggleButton() const { return toggle_; }

private:
    GameSession& session_;
    int32_t page_ = 0;
    int32_t total_ = 0;
    QListWidget* list_;
    QPushButton* toggle_;
};

}  // namespace kestrin
