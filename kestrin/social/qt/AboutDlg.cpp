/*
 * Shows fixed credit rows in a list dialog that DialogText builds; the blank rows space the groups
 * apart.
 */
#include "kestrin/social/qt/AboutDlg.h"

#include "kestrin/social/qt/DialogText.h"

namespace kestrin {

std::vector<std::string> AboutDlg::Rows()
{
    return {" ", "项目总监：", "林远山", " ", " ", "程序制作：", "陈默  苏晴", " ", " ", "出品人：", "暮谷工作室"};
}

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent)
{
    list_ = DialogText::ListDialog(this, "关于", Rows());
}

}  // namespace kestrin
