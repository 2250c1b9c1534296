#pragma once
// The tooltip on screen as its reader sees it: Qt reads a tip that looks
// like markup as rich text.
#include <QTextDocument>
#include <QToolTip>

namespace platform {

inline QString ShownTip()
{
    const QString tip = QToolTip::text();
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

}  // namespace platform
