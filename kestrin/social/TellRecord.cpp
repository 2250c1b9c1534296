/*
 * Builds a message record from three texts and reads its fields back as strings; Make fills the
 * fixed fields and Row joins them for the history list.
 */
#include "kestrin/social/TellRecord.h"

#include "platform/text/TextCodec.h"

#include <cstring>

namespace kestrin {
using namespace ::platform;

TellRecord TellRecord::Make(std::string_view name, std::string_view id, std::string_view text)
{
    TellRecord r;
    TextCodec::CopyField(r.name, sizeof r.name, name);
    TextCodec::CopyField(r.id, sizeof r.id, id);
    TextCodec::CopyField(r.text, sizeof r.text, text);
    return r;
}

std::string TellRecord::Field(const char* field, std::size_t size)
{
    // A field filled to its last byte has no NUL, so the search stops at size.
    return std::string(field, strnlen(field, size));
}

std::string TellRecord::Row() const
{
    return "【" + Name() + "(" + Id() + ")】" + Text();
}

}  // namespace kestrin
