#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kestrin {

// The songs beside the program, in playing order.
class MusicPlaylist {
public:
    static constexpr int32_t kNoNumber = 1000000;

    // The program's "sound" folder, with a trailing '/'.
    static std::string MusicFolder();
    // Every *.mid file of the folder (full paths), ordered by the number the base
    // name starts with, then by the base name without regard to ASCII case.
    // Returns the number of entries.
    static int32_t BuildMusicPlaylist(std::vector<std::string>& list);
    // The leading number of a base name; kNoNumber when it starts with no digit.
    static int32_t LeadingNumber(const std::string& baseName);
    static bool SortsBefore(const std::string& a, const std::string& b);
};

}  // namespace kestrin
