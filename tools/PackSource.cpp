/*
 * Collects files from disk and hands them to a PackWriter under archive member names. FromFolder
 * and FromFiles each build a list of Items, passing every path through MemberName, and AddAll
 * later reads the files and adds them in list order. The list holds names and paths but no
 * contents, so a file must still exist when AddAll runs. Failures return false, with a reason when
 * the caller passed an error string.
 */
#include "tools/PackSource.h"

#include "platform/text/TextCodec.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

using namespace platform;

namespace fs = std::filesystem;

namespace {

void SetError(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
}

bool ReadWhole(const fs::path& file, std::vector<uint8_t>& bytes)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

} // namespace

// name is assigned only on success, so a refused path leaves the caller's string as it was.
bool PackSource::MemberName(const fs::path& relative, std::string& name, std::string* error)
{
    const std::string utf8 = relative.generic_string();
    if (utf8.empty() || relative.is_absolute()) {
        SetError(error, "not a relative path: " + utf8);
        return false;
    }
    // Whole path parts are compared: "a/../b" is refused, while a file called "a..b" passes.
    for (const fs::path& part : relative) {
        if (part == "..") {
            SetError(error, "path leaves its base folder: " + utf8);
            return false;
        }
    }
    std::string gbk = TextCodec::Utf8ToGbk(utf8);
    // The codec replaces what GBK lacks; a name must survive the trip.
    if (TextCodec::GbkToUtf8(gbk) != utf8) {
        SetError(error, "name has no GBK form: " + utf8);
        return false;
    }
    // Working on GBK bytes cannot split a character here, since '/' is 0x2F and the second byte of
    // a GBK pair starts at 0x40.
    std::replace(gbk.begin(), gbk.end(), '/', '\\');
    name = std::move(gbk);
    return true;
}

bool PackSource::FromFolder(const fs::path& folder, std::vector<Item>& items, std::string* error)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        SetError(error, "not a folder: " + folder.string());
        return false;
    }
    // Gathered aside, so items keeps its old content when any step fails.
    std::vector<Item> found;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        Item item;
        item.file = it->path();
        if (!MemberName(item.file.lexically_relative(folder), item.memberName, error)) {
            return false;
        }
        found.push_back(std::move(item));
    }
    // An error also ends the loop above, so this check tells a complete listing from a broken one.
    if (ec) {
        SetError(error, "cannot list " + folder.string() + ": " + ec.message());
        return false;
    }
    // Directory order differs between machines; the archive must not.
    std::sort(found.begin(), found.end(), [](const Item& a, const Item& b) { return a.memberName < b.memberName; });
    items = std::move(found);
    return true;
}

bool PackSource::FromFiles(const fs::path& base, const std::vector<fs::path>& files, std::vector<Item>& items,
                           std::string* error)
{
    std::vector<Item> found;
    const fs::path absoluteBase = fs::absolute(base).lexically_normal();
    for (const fs::path& file : files) {
        Item item;
        item.file = file.is_absolute() ? file : base / file;
        // Both sides are made absolute and normal first: with base "data", "sub/../a.png" gives
        // "a.png". A file outside the base gives a path starting with "..", which MemberName
        // refuses.
        const fs::path relative = fs::absolute(item.file).lexically_normal().lexically_relative(absoluteBase);
        if (!MemberName(relative, item.memberName, error)) {
            return false;
        }
        found.push_back(std::move(item));
    }
    items = std::move(found);
    return true;
}

// Stops at the first failure; members added before it stay in the writer.
bool PackSource::AddAll(PackWriter& writer, const std::vector<Item>& items, PackWriter::Packing packing,
                        std::string* error)
{
    for (const Item& item : items) {
        std::vector<uint8_t> bytes;
        if (!ReadWhole(item.file, bytes)) {
            SetError(error, "cannot read " + item.file.string());
            return false;
        }
        if (!writer.Add(item.memberName, std::move(bytes), packing, error)) {
            return false;
        }
    }
    return true;
}
