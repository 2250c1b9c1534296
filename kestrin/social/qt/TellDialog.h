#pragma once
// What the send and the receive dialog share: the partner's name and
// account, the web strip, the message text, the button row and the history
// list that the "Record" button folds away.
#include <QDialog>
#include <string>

#include "kestrin/social/TellHistory.h"

class QHBoxLayout;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace kestrin {

class WebStrip;

class TellDialog : public QDialog {
public:
    static constexpr const char* kPagePath = "/thread-121-1-1.html";

    TellDialog(const TellHistory& history, const std::string& site, QWidget* parent);

    // Texts as they are (GBK), cut to their fields.
    void SetPartner(const std::string& name, const std::string& account);
    std::string Name() const;
    std::string Account() const;
    std::string MessageText() const;
    void SetMessageText(const std::string& text);

    void LoadHistory();
    bool Expanded() const { return expanded_; }
    void SetExpanded(bool expanded);

    QListWidget* HistoryList() const { return history_; }
    QPlainTextEdit* MessageEdit() const { return text_; }
    WebStrip* Web() const { return web_; }
    // Shown in its normal size on top, with its history fresh.
    void Present();

protected:
    QPushButton* AddButton(const std::string& gbkText, const char* objectName);

    const TellHistory& historyFiles_;
    QLineEdit* name_;
    QLineEdit* account_;
    WebStrip* web_;
    QPlainTextEdit* text_;
    QHBoxLayout* buttons_;
    QPushButton* record_ = nullptr;
    QListWidget* history_;
    bool expanded_ = true;
};

}  // namespace kestrin
