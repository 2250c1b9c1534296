#pragma once
// Fonts and texts the dialogs share. Quoted text is GBK at run time, so
// every label reaches Qt through QtText.
#include <QFont>
#include <QString>
#include <string>
#include <string_view>
#include <vector>

class QDialog;
class QListWidget;

namespace kestrin {

class DialogText {
public:
    static QString Q(std::string_view gbk);
    // "宋体" at the dialogs' size.
    static QFont Font(int pointSize = 9);
    // Fills a dialog with a caption, a list of rows, OK and Cancel.
    static QListWidget* ListDialog(QDialog* dialog, const std::string& caption, const std::vector<std::string>& rows);
};

}  // namespace kestrin
