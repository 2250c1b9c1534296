#pragma once
// The client's own reference of its command and script language: the
// contents page, five pages of words and one page for each topic.
#include <string>
#include <vector>

namespace pellor {

class HelpText {
public:
    // The texts to print, in order, for the text after "help".
    static std::vector<std::string> For(const std::string& argument);
    // The contents page and page n (1 to 5); any other n gives "".
    static std::string Contents();
    static std::string Page(int n);
    // The page of one topic, or "" when no topic fits.
    static std::string Topic(const std::string& topic);
};

}  // namespace pellor
