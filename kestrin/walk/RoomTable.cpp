/*
 * Turns the text of a rooms file into a directed graph and searches it breadth-first. LoadText
 * gathers one section at a time and EndSection files it under one or two names; AddRoomEntry gives
 * a name its index, which holds until Clear. Exits stay names while loading, since a room may be
 * mentioned before its own section appears, and ResolveExits turns them into indices when
 * FindRoute first needs them. Filing another section makes that cache stale again.
 */
#include "kestrin/walk/RoomTable.h"

#include "platform/text/TextCodec.h"

#include <cctype>
#include <fstream>
#include <iterator>

namespace kestrin {
using namespace ::platform;

namespace {

// Only the key is lowered, so word must be given in lower case.
bool KeyIs(std::string_view key, std::string_view word)
{
    if (key.size() != word.size())
        return false;
    for (std::size_t i = 0; i < key.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(key[i])) != word[i])
            return false;
    return true;
}

// The number itself is not used: exits keep the order of their lines, so "out7" written above
// "out2" comes first.
bool IsExitKey(std::string_view key)
{
    return key.size() > 3 && KeyIs(key.substr(0, 3), "out") && key[3] >= '0' && key[3] <= '9';
}

// A place matches where it starts on a character of the name, never on
// the trail byte of a double-byte character.
bool ContainsOnBoundary(std::string_view name, std::string_view place)
{
    for (std::size_t i = 0; i + place.size() <= name.size();) {
        if (name.compare(i, place.size(), place) == 0)
            return true;
        i += TextCodec::CharLength(name, i);
    }
    return false;
}

} // namespace

std::string_view RoomTable::TrimBlanks(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

void RoomTable::Clear()
{
    rooms_.clear();
    index_.clear();
    links_.clear();
    linksValid_ = false;
}

bool RoomTable::LoadFile(const std::string& path)
{
    Clear();
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return LoadText(text);
}

bool RoomTable::LoadText(std::string_view text)
{
    Clear();
    bool inSection = false;
    std::string name1, name2;
    std::vector<std::string> exits;
    // Files the open section, if there is one, and empties the buffers so that nothing carries
    // over to the next.
    auto close = [&] {
        if (inSection)
            EndSection(name1, name2, exits);
        name1.clear();
        name2.clear();
        exits.clear();
    };
    // Lines are taken whole, however long.
    for (std::size_t pos = 0; pos < text.size();) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = RoomTable::TrimBlanks(text.substr(pos, end - pos));
        // Without a final newline end is the text's size, so pos passes it and the loop stops.
        pos = end + 1;
        if (line.empty())
            continue;
        if (line.front() == '[') {
            close();
            // A room header needs a digit right after the bracket: "[12]" opens a room, while
            // "[info]" only ends the one before, and the lines under it are skipped.
            inSection = line.find(']') != std::string_view::npos && line.size() > 1 && line[1] >= '0' && line[1] <= '9';
            continue;
        }
        if (!inSection)
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos)
            continue;
        const std::string_view key = RoomTable::TrimBlanks(line.substr(0, eq));
        // Room names and exits are cut by the same rule, so an overlong exit still matches the
        // room it names.
        const std::string value = TextCodec::Cut(RoomTable::TrimBlanks(line.substr(eq + 1)), kNameMax);
        if (KeyIs(key, "name1"))
            name1 = value;
        else if (KeyIs(key, "name2"))
            name2 = value;
        else if (IsExitKey(key) && !value.empty() && exits.size() < kExitMax)
            exits.push_back(value);
    }
    // The last section has no header after it to close it.
    close();
    return !rooms_.empty();
}

int RoomTable::AddRoomEntry(const std::string& name)
{
    auto [it, added] = index_.try_emplace(name, static_cast<int>(rooms_.size()));
    if (added)
        rooms_.push_back(RoomEntry{name, {}});
    return it->second;
}

void RoomTable::EndSection(const std::string& name1, const std::string& name2, const std::vector<std::string>& exits)
{
    if (name1.empty())
        return;
    // A name met again keeps its index but takes the exits of the later section.
    rooms_[AddRoomEntry(name1)].exits = exits;
    // The second name becomes a room of its own with the same exits.
    if (!name2.empty() && name2 != name1)
        rooms_[AddRoomEntry(name2)].exits = exits;
    linksValid_ = false;
}

int RoomTable::FindRoomEntry(std::string_view name) const
{
    auto it = index_.find(std::string(name));
    return it == index_.end() ? -1 : it->second;
}

int RoomTable::ResolvePlace(std::string_view place, std::string& resolved, std::vector<std::string>& candidates) const
{
    resolved.clear();
    candidates.clear();
    if (place.empty())
        return 0;
    if (FindRoomEntry(place) >= 0) {
        resolved = std::string(place);
        return 1;
    }
    int count = 0;
    for (const RoomEntry& r : rooms_) {
        if (!ContainsOnBoundary(r.name, place))
            continue;
        // The sixth match ends the search, with the first five in candidates and resolved left
        // empty.
        if (++count > kCandidateMax)
            return count;
        candidates.push_back(r.name);
    }
    if (count == 1)
        resolved = candidates.front();
    return count;
}

void RoomTable::ResolveExits() const
{
    if (linksValid_)
        return;
    links_.assign(rooms_.size(), {});
    for (std::size_t i = 0; i < rooms_.size(); ++i)
        for (const std::string& e : rooms_[i].exits)
            links_[i].push_back(FindRoomEntry(e));
    linksValid_ = true;
}

std::vector<std::string> RoomTable::FindRoute(std::string_view from, std::string_view to) const
{
    const int start = from.empty() ? -1 : FindRoomEntry(from);
    const int goal = to.empty() ? -1 : FindRoomEntry(to);
    if (start < 0 || goal < 0)
        return {};
    if (start == goal)
        return {rooms_[goal].name};
    ResolveExits();
    std::vector<int> previous(rooms_.size(), -2);  // -2: unvisited
    std::vector<int> queue;
    queue.reserve(rooms_.size());
    // Ends the chain of predecessors; for other visited rooms the value is the index they were
    // reached from.
    previous[start] = -1;
    queue.push_back(start);
    bool found = false;
    for (std::size_t head = 0; head < queue.size() && !found; ++head) {
        const int room = queue[head];
        for (int next : links_[room]) {
            if (next < 0 || previous[next] != -2)
                continue;
            previous[next] = room;
            // The first sight of goal is already along a shortest route, since rooms leave the
            // queue in order of distance. If A leads to B and C, and both lead to D, B is queued
            // first and D is reached from B.
            if (next == goal) {
                found = true;
                break;
            }
            queue.push_back(next);
        }
    }
    if (!found)
        return {};
    std::vector<std::string> route;
    // Follows the predecessors back to the -1 of start, giving D, B, A, which is returned
    // reversed.
    for (int r = goal; r >= 0; r = previous[r])
        route.push_back(rooms_[r].name);
    return {route.rbegin(), route.rend()};
}

}  // namespace kestrin
