#pragma once
// The room graph the automatic walk searches: read from rooms.dat, rooms
// named by their GBK names, each with its exits in the file's order.
#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kestrin {

struct RoomEntry {
    std::string name;                // at most 63 bytes
    std::vector<std::string> exits;  // at most 32, each at most 63 bytes
};

class RoomTable {
public:
    static constexpr std::size_t kNameMax = 63;
    static constexpr std::size_t kExitMax = 32;
    static constexpr int kCandidateMax = 5;

    // Reads the file; true when it holds rooms.
    bool LoadFile(const std::string& path);
    // Parses the text of a rooms.dat; true when it holds rooms.
    bool LoadText(std::string_view text);
    void Clear();
    // Blanks and tabs off the start; blanks, tabs, CR and LF off the end.
    static std::string_view TrimBlanks(std::string_view s);

    int FindRoomEntry(std::string_view name) const;  // -1 when absent
    const std::vector<RoomEntry>& Rooms() const { return rooms_; }
    std::size_t Count() const { return rooms_.size(); }

    // Exact name first, else rooms containing the place. Returns the number
    // of matches (6 means "more than five"); with 1, resolved holds it.
    int ResolvePlace(std::string_view place, std::string& resolved, std::vector<std::string>& candidates) const;

    // Fewest steps from one room to another, both included; empty when no
    // route. Equally short routes follow the exits' order in the file.
    std::vector<std::string> FindRoute(std::string_view from, std::string_view to) const;

private:
    int AddRoomEntry(const std::string& name);
    void EndSection(const std::string& name1, const std::string& name2, const std::vector<std::string>& exits);
    void ResolveExits() const;

    std::vector<RoomEntry> rooms_;
    std::unordered_map<std::string, int> index_;
    // Exit targets as room indices, -1 for names not in the table; built lazily.
    mutable std::vector<std::vector<int>> links_;
    mutable bool linksValid_ = false;
};

}  // namespace kestrin
