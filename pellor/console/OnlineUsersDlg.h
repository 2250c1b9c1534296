#pragma once
// One page of the users online (all, the own school or the own gang), with
// paging buttons; the console hands it the page and user-detail records.
#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>

class QListWidget;
class QPushButton;

namespace pellor {

class ServerRecord;

class OnlineUsersDlg : public QDialog {
public:
    static constexpr int kUsersPerPage = 12;
    static constexpr int kHeaderRows = 4;
    // The console puts the own id in front and sends the text as a command line.
    using Sender = std::function<void(const std::string&)>;

    explicit OnlineUsersDlg(QWidget* parent = nullptr);

    void SetKind(int32_t kind, Sender owner);
    void FormatHeader();
    // 1 when the record was used, else 0.
    int FillFromRecord(const ServerRecord& record);
    void OnNextPage();
    void OnPrevPage();

    QListWidget* UserList = nullptr;
    QPushButton* PrevButton = nullptr;
    QPushButton* NextButton = nullptr;
    QPushButton* LeaveButton = nullptr;
    int32_t UserTotal = 0;
    int32_t UserPage = 0;
    int32_t UserPageCount = 0;
    int32_t UserListKind = 0;
    Sender Owner;

private:
    void AddRow(const std::string& text);
    void RequestPage();
};

}  // namespace pellor
