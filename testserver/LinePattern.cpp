/*
 * Compiles a GBK pattern with its double-byte characters made literal, then searches text for it
 * anywhere; a whole-line match needs ^ and $ in the pattern.
 */
#include "testserver/LinePattern.h"

#include "platform/text/TextCodec.h"

#include <cstring>

namespace testserver {
using namespace ::platform;

namespace {

std::string EscapeTrailBytes(const std::string& pattern)
{
    std::string out;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        out += pattern[i];
        if (TextCodec::CharLength(pattern, i) == 2) {
            char trail = pattern[++i];
            // strchr also finds the terminating zero, so a zero byte is ruled out first.
            if (trail != '\0' && std::strchr("\\^$.|?*+()[]{}-/", trail))
                out += '\\';
            out += trail;
        }
    }
    return out;
}

} // namespace

LinePattern::LinePattern(const std::string& gbkPattern)
    : text_(gbkPattern), regex_(EscapeTrailBytes(gbkPattern), std::regex::ECMAScript)
{
}

bool LinePattern::Matches(const std::string& gbkText) const
{
    return std::regex_search(gbkText, regex_);
}

}  // namespace testserver
