#pragma once
// The one place where GBK game text meets Qt strings.
#include <QString>
#include <string>
#include <string_view>

namespace platform {

class QtText {
public:
    static QString FromGbk(std::string_view gbk);
    static std::string ToGbk(const QString& text);
    // A tooltip that shows text as its characters. Qt guesses rich text in
    // tooltips, so text that looks like markup is escaped and marked as ours.
    static QString PlainTip(const QString& text);
};

}  // namespace platform
