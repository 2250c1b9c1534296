#pragma once
// The GBK texts a list widget shows, top to bottom.
#include "platform/text/qt/QtText.h"

#include <QListWidget>

#include <string>
#include <vector>

namespace pellor {
using namespace ::platform;

inline std::vector<std::string> Shown(const QListWidget& list)
{
    std::vector<std::string> rows;
    for (int i = 0; i < list.count(); ++i)
        rows.push_back(QtText::ToGbk(list.item(i)->text()));
    return rows;
}

}  // namespace pellor
