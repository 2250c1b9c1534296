/*
 * Scans JSON text for a few key patterns instead of parsing it, and builds nodes that can be
 * looked up by name. LoadWebMap picks the file and LoadText makes the nodes; BuildMapIndex then
 * sorts them and links the neighbours, which has to wait until the last node is in. A node reaches
 * from its name to the next name key, so its x, y and e count only when they come after that name.
 */
#include "kestrin/walk/WebMap.h"

#include "platform/text/DecimalText.h"
#include "platform/text/TextCodec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

namespace kestrin {
using namespace ::platform;

namespace {

constexpr std::size_t kNameInputMax = 80;

// The first 80 bytes of a UTF-8 name, cut on a character, as GBK of at most 63 bytes.
void Utf8ToGbk(std::string_view utf8, char (&field)[64])
{
    const std::size_t n = TextCodec::Utf8CutLength(utf8, kNameInputMax);
    TextCodec::CopyField(field, sizeof field, TextCodec::Utf8ToGbk(utf8.substr(0, n)));
}

// A quoted text from just after its opening quote; a backslash takes the
// byte after it along. Returns the end (the closing quote or the text's end).
std::size_t QuotedEnd(std::string_view text, std::size_t from)
{
    std::size_t i = from;
    while (i < text.size() && text[i] != '"')
        i += text[i] == '\\' ? 2 : 1;
    // A backslash as the last byte carries i one past the end.
    return std::min(i, text.size());
}

// First "<key>": after from with the byte after the colon being next (0: any).
std::size_t FindKey(std::string_view text, char key, char next, std::size_t from)
{
    // Four bytes without a terminator, so the length is passed along. No blank may stand before
    // the colon, nor after it when next is given.
    const char pattern[4] = {'"', key, '"', ':'};
    for (std::size_t at = text.find(std::string_view(pattern, 4), from); at != std::string_view::npos;
         at = text.find(std::string_view(pattern, 4), at + 1))
        if (!next || (at + 4 < text.size() && text[at + 4] == next))
            return at;
    return std::string_view::npos;
}

// A coordinate, read the same under every locale; one that is not a finite
// number, or so large that the difference of two would not be, stays 0.
float Number(std::string_view text, std::size_t at)
{
    // Two coordinates at opposite limits differ by 2e37, which a float still holds.
    constexpr float kCoordinateMax = 1e37f;
    float value = 0;
    if (!DecimalText::ToFloat(text.substr(at), value) || std::fabs(value) > kCoordinateMax)
        return 0;
    return value;
}

bool NameLess(const char* a, const char* b)
{
    return std::strcmp(a, b) < 0;  // strcmp compares unsigned bytes
}

} // namespace

bool WebMap::LoadWebMap(const std::vector<std::string>& paths)
{
    if (attempted_)
        return !nodes_.empty();
    // Set before reading, so a failed attempt is final too and later calls open no file.
    attempted_ = true;
    for (const std::string& path : paths) {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        if (!in)
            continue;
        const std::streamoff size = in.tellg();
        // The first file that opens decides: if it is empty, too large or unreadable, the
        // remaining paths are not tried.
        if (size <= 0 || static_cast<std::size_t>(size) > kFileMax)
            return false;
        std::string text(static_cast<std::size_t>(size), '\0');
        in.seekg(0);
        if (!in.read(text.data(), size))
            return false;
        return LoadText(text);
    }
    return false;
}

bool WebMap::LoadText(std::string_view input)
{
    nodes_.clear();
    sorted_.clear();
    if (input.size() > kFileMax)
        return false;
    std::string_view text = input;
    if (text.starts_with("\xEF\xBB\xBF"))
        text.remove_prefix(3);

    std::size_t key = FindKey(text, 'n', '"', 0);
    while (key != std::string_view::npos && static_cast<int>(nodes_.size()) < kNodeMax) {
        // Steps over the four-byte key and the opening quote: in {"n":"Inn" the key is at 1 and
        // the name runs from 6 up to the quote at 9.
        const std::size_t nameStart = key + 5;
        const std::size_t nameEnd = QuotedEnd(text, nameStart);
        const std::size_t next = FindKey(text, 'n', '"', nameEnd);
        const std::size_t extentEnd = next == std::string_view::npos ? text.size() : next;
        // Moved on before the continue below, or a dropped node would be scanned for ever.
        key = next;

        // A dropped node leaves nothing behind for the next one.
        MapNode node;
        Utf8ToGbk(text.substr(nameStart, nameEnd - nameStart), node.name);
        if (!node.name[0])
            continue;
        const std::size_t x = FindKey(text, 'x', 0, nameEnd);
        // A key beyond the extent belongs to a later node; this coordinate then stays 0.
        if (x != std::string_view::npos && x < extentEnd)
            node.x = Number(text, x + 4);
        const std::size_t y = FindKey(text, 'y', 0, nameEnd);
        if (y != std::string_view::npos && y < extentEnd)
            node.y = Number(text, y + 4);
        const std::size_t e = FindKey(text, 'e', '[', nameEnd);
        if (e != std::string_view::npos && e < extentEnd) {
            // Quoted names are jumped over whole, so a bracket inside one does not end the list.
            for (std::size_t i = e + 5; i < extentEnd && text[i] != ']';) {
                if (text[i] != '"') {
                    ++i;
                    continue;
                }
                const std::size_t end = QuotedEnd(text, i + 1);
                if (node.neighbourCount < kNeighbourMax) {
                    Utf8ToGbk(text.substr(i + 1, end - i - 1), node.neighbourNames[node.neighbourCount]);
                    // The count moves only for a name that is not empty after conversion;
                    // otherwise the next name overwrites the slot. Names past the twentieth are
                    // stepped over.
                    if (node.neighbourNames[node.neighbourCount][0])
                        ++node.neighbourCount;
                }
                i = end + 1;
            }
        }
        nodes_.push_back(node);
    }
    BuildMapIndex();
    return !nodes_.empty();
}

void WebMap::BuildMapIndex()
{
    sorted_.resize(nodes_.size());
    for (std::size_t i = 0; i < nodes_.size(); ++i)
        sorted_[i] = static_cast<int32_t>(i);
    // The sort is stable and the search takes the lowest match, so among nodes of equal name the
    // first in the file is found.
    std::stable_sort(sorted_.begin(), sorted_.end(),
                     [&](int32_t a, int32_t b) { return NameLess(nodes_[a].name, nodes_[b].name); });
    // Comes after the sort because FindMapNode searches sorted_. Unused slots and unknown names
    // hold -1.
    for (MapNode& n : nodes_) {
        std::fill(std::begin(n.neighbourIndices), std::end(n.neighbourIndices), -1);
        for (int k = 0; k < n.neighbourCount; ++k)
            n.neighbourIndices[k] = FindMapNode(n.neighbourNames[k]);
    }
}

int WebMap::FindMapNode(std::string_view gbkName) const
{
    if (gbkName.empty() || nodes_.empty())
        return -1;
    const std::string name(gbkName);
    // Must order names as the sort did. The equality test follows because lower_bound also stops
    // at the next greater name.
    auto it = std::lower_bound(sorted_.begin(), sorted_.end(), name,
                               [&](int32_t a, const std::string& n) { return NameLess(nodes_[a].name, n.c_str()); });
    return it != sorted_.end() && name == nodes_[*it].name ? *it : -1;
}

int WebMap::CurrentMapNode(const std::string& roomName, const std::string& roomId) const
{
    const int byId = FindMapNode(roomId);
    return byId >= 0 ? byId : FindMapNode(roomName);
}

bool WebMap::MapNodesFar(int a, int b) const
{
    // A bad index answers "not far", so callers have to check indices themselves.
    if (a < 0 || b < 0 || a >= Count() || b >= Count())
        return false;
    const float dx = nodes_[a].x - nodes_[b].x, dy = nodes_[a].y - nodes_[b].y;
    // The limit is 0.22 squared: offsets of 0.2 and 0.1 give 0.05, which is far, while 0.2 and 0
    // give 0.04, which is not.
    return dx * dx + dy * dy > kFarSquared;
}

}  // namespace kestrin
