#pragma once
// A dialog that shows only its upper part until it is expanded; the lower
// part's controls are disabled while they are hidden.
#include <QDialog>

#include <QString>

class QAbstractButton;

namespace kestrin {

class ExpandDlg : public QDialog {
public:
    ExpandDlg(QWidget* parent, const QString& collapsedCaption, const QString& expandedCaption, bool canCollapseAgain);

    void SetExpanded(bool expanded);
    bool SetExpandedChecked(bool expanded);
    void Toggle() { SetExpandedChecked(!expanded_); }
    bool Expanded() const { return expanded_; }

protected:
    virtual bool CanToggle(bool current) { return true; }
    virtual void OnToggled(bool now) {}
    // Called by the derived dialog once its parts exist; collapses.
    void InitExpand(QWidget* marker, QWidget* extra, QAbstractButton* toggle);

private:
    QString collapsedCaption_;
    QString expandedCaption_;
    bool canCollapseAgain_;
    bool expanded_ = true;
    QWidget* marker_ = nullptr;
    QWidget* extra_ = nullptr;
    QAbstractButton* toggle_ = nullptr;
};

}  // namespace kestrin
