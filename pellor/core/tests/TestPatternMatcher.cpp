#include "TestPatternMatcher.h"

#include <pcre.h>

bool TestPatternMatcher::MatchAtStart(const std::string& text, const std::string& pattern) const
{
    const char* error = nullptr;
    int errorOffset = 0;
    pcre* re = pcre_compile(pattern.c_str(), 0, &error, &errorOffset, nullptr);
    if (!re)
        return false;
    int ovector[30];
    const int rc = pcre_exec(re, nullptr, text.data(), static_cast<int>(text.size()), 0, 0, ovector, 30);
    pcre_free(re);
    return rc >= 0 && ovector[0] == 0;
}
