#pragma once
// An ECMAScript regular expression searched in GBK text. The second byte of
// a double-byte character may be '\', '[', '|' and the like; it is escaped
// before compiling, so Chinese text in a pattern always means itself.
#include <regex>
#include <string>

namespace testserver {

class LinePattern {
public:
    // Throws std::regex_error for a malformed pattern.
    explicit LinePattern(const std::string& gbkPattern);

    bool Matches(const std::string& gbkText) const;
    const std::string& Text() const { return text_; }

private:
    std::string text_;
    std::regex regex_;
};

}  // namespace testserver
