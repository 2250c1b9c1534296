/*
 * Shows or hides the extra part of a dialog: a click passes through SetExpandedChecked, where
 * CanToggle may refuse, while SetExpanded applies a state without asking.
 */
#include "kestrin/shell/ExpandDlg.h"

#include <QAbstractButton>

namespace kestrin {

ExpandDlg::ExpandDlg(QWidget* parent, const QString& collapsedCaption, const QString& expandedCaption,
                     bool canCollapseAgain)
    : QDialog(parent), collapsedCaption_(collapsedCaption), expandedCaption_(expandedCaption),
      canCollapseAgain_(canCollapseAgain)
{
}

void ExpandDlg::InitExpand(QWidget* marker, QWidget* extra, QAbstractButton* toggle)
{
    marker_ = marker;
    extra_ = extra;
    toggle_ = toggle;
    if (toggle_)
        connect(toggle_, &QAbstractButton::clicked, this, [this] { Toggle(); });
    // expanded_ starts as true, so this call is a real change and hides the extra part.
    SetExpanded(false);
}

void ExpandDlg::SetExpanded(bool expanded)
{
    if (expanded == expanded_ || !marker_ || !extra_ || !toggle_)
        return;
    extra_->setEnabled(expanded);
    extra_->setVisible(expanded);
    if (expanded) {
        // A dialog that cannot collapse again loses the use of its button once expanded.
        if (canCollapseAgain_)
            toggle_->setText(expandedCaption_);
        else
            toggle_->setEnabled(false);
    } else {
        toggle_->setText(collapsedCaption_);
    }
    expanded_ = expanded;
    adjustSize();
}

bool ExpandDlg::SetExpandedChecked(bool expanded)
{
    if (expanded == expanded_)
        return true;
    if (!CanToggle(expanded_))
        return false;
    SetExpanded(expanded);
    OnToggled(expanded_);
    // SetExpanded does nothing while a part is missing, so the result is read back from expanded_.
    return expanded_ == expanded;
}

}  // namespace kestrin
