#pragma once
// One private message: an entry of the unread queue and a record of the
// history files, byte for byte as the files hold it.
#include <string>
#include <string_view>

namespace kestrin {

struct TellRecord {
    char name[64] = {};
    char id[32] = {};
    char text[512] = {};

    // Fields cut to their size (never half a character), zero-padded.
    static TellRecord Make(std::string_view name, std::string_view id, std::string_view text);

    // A field read within its size, whether or not it ends in a NUL.
    std::string Name() const { return Field(name, sizeof name); }
    std::string Id() const { return Field(id, sizeof id); }
    std::string Text() const { return Field(text, sizeof text); }
    // The history row "【name(id)】text".
    std::string Row() const;

private:
    static std::string Field(const char* field, std::size_t size);
};
static_assert(sizeof(TellRecord) == 608);

}  // namespace kestrin
