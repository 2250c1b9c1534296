#pragma once
// The output panel below the game view: the general view and, with message
// classification on, a fight view behind a second tab.
#include <QWidget>

#include <string>
#include <string_view>

class QTabBar;

namespace kestrin {

class ColorRichEdit;

class OutputDlg : public QWidget {
public:
    static constexpr int kUnreadCap = 9999;

    OutputDlg(const std::string& colorFile, QWidget* parent = nullptr);

    void AppendGeneral(std::string_view gbkText);
    void AppendFight(std::string_view gbkText);
    void Layout();
    void ClearScreen();
    void ClearAll();
    // Twips, as a character height; clamped to 100..600.
    void SetFontHeight(int twips);
    void UpdateTabCaptions();
    void ShowCurrentTab();
    void OnTabChange(int index);

    ColorRichEdit* General() const { return general_; }
    ColorRichEdit* Fight() const { return fight_; }
    QTabBar* Tabs() const { return tabs_; }
    int CurrentTab() const { return currentTab_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    bool Classified() const;

    ColorRichEdit* general_;
    ColorRichEdit* fight_;
    QTabBar* tabs_;
    int currentTab_ = 0;
    int generalUnread_ = 0;
    int fightUnread_ = 0;
};

}  // namespace kestrin
