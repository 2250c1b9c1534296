/*
 * Builds an argument list from the first of VISUAL and EDITOR that holds a word, or from xdg-open,
 * and ends it with the path.
 */
#include "platform/ui/EditorCommand.h"

#include <cstdlib>

namespace platform {

std::vector<std::string> EditorCommand::For(const std::string& path)
{
    std::vector<std::string> words;
    for (const char* name : {"VISUAL", "EDITOR"}) {
        const char* value = std::getenv(name);
        if (!value)
            continue;
        std::string word;
        for (const char* p = value;; ++p) {
            // The final NUL closes a word just as a blank does, so "vim -f" yields "vim" and "-f";
            // quotes are ordinary characters.
            if (*p == ' ' || *p == '\t' || *p == 0) {
                if (!word.empty())
                    words.push_back(word);
                word.clear();
                if (*p == 0)
                    break;
            } else {
                word += *p;
            }
        }
        // A variable that is empty or all blanks gives no words, so the next is tried.
        if (!words.empty())
            break;
    }
    if (words.empty())
        words.push_back("xdg-open");
    words.push_back(path);
    return words;
}

}  // namespace platform
