/*
 * Looks for each of the five characters in turn and refuses the word at the first one found.
 */
#include "pellor/core/model/ServerWord.h"

#include "platform/text/TextCodec.h"

namespace pellor {
using namespace ::platform;

bool ServerWord::IsSafe(std::string_view text)
{
    for (const char c : {';', '[', ']', '{', '}'})
        if (TextCodec::FindAscii(text, c) != std::string_view::npos)
            return false;
    return true;
}

}  // namespace pellor
