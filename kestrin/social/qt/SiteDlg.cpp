/*
 * Fills the client's version tag and the given site address into fixed text rows and has
 * DialogText build the list from them.
 */
#include "kestrin/social/qt/SiteDlg.h"

#include "kestrin/social/qt/DialogText.h"
#include "kestrin/session/connection/GameConnection.h"

#include <QListWidget>

namespace kestrin {

std::vector<std::string> SiteDlg::Rows(const std::string& site)
{
    return {" ", "《Duskvale》", std::string("客户端版本:") + GameConnection::kVersionTag, " ", "官方网站 " + site, " ",
            "暮谷工作室 出品", "暮谷工作室 版权所有"};
}

SiteDlg::SiteDlg(const std::string& site, QWidget* parent) : QDialog(parent)
{
    list_ = DialogText::ListDialog(this, "官方网站", Rows(site));
}

}  // namespace kestrin
