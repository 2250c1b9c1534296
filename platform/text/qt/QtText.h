#pragma once
// The one place where GBK game text meets Qt strings.
#include <QString>
#include <string>
#include <string_view>

class QtText {
public:
    static QString FromGbk(std::string_view gbk);
    static std::string ToGbk(const QString& text);
};
