#pragma once
// The "官方网站" box: the title, the client version and the site.
#include <QDialog>
#include <string>
#include <vector>

class QListWidget;

namespace kestrin {

class SiteDlg : public QDialog {
public:
    // site: the official site's address as the user should see it.
    explicit SiteDlg(const std::string& site, QWidget* parent = nullptr);
    static std::vector<std::string> Rows(const std::string& site);
    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};

}  // namespace kestrin
