/*
 * Builds the ordered list of song paths in the sound folder, reading the folder afresh on each
 * call. BuildMusicPlaylist filters the directory entries and then sorts them in place with
 * SortsBefore, which compares base names only, first by LeadingNumber and then by lower-cased
 * text. No state is kept between calls.
 */
#include "kestrin/sound/MusicPlaylist.h"

#include "platform/fs/PathResolver.h"
#include "platform/fs/ProgramFolder.h"
#include "platform/profile/AsciiFold.h"

#include <filesystem>

namespace kestrin {
using namespace ::platform;

namespace {

std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasMidExtension(const std::string& name)
{
    return name.size() >= 4 && AsciiFold::Equal(std::string_view(name).substr(name.size() - 4), ".mid");
}

} // namespace

std::string MusicPlaylist::MusicFolder()
{
    // An empty result means nothing was resolved; the path is then built from the program folder.
    std::string folder = PathResolver::Resolve("sound");
    if (folder.empty())
        folder = ProgramFolder::Join("sound");
    return folder + "/";
}

int32_t MusicPlaylist::LeadingNumber(const std::string& baseName)
{
    if (baseName.empty() || baseName[0] < '0' || baseName[0] > '9')
        return kNoNumber;
    int32_t value = 0;
    for (char c : baseName) {
        // The check comes before the multiplication, so value never passes 10,000,009 and cannot
        // overflow. "12345678" stops at 1234567, which is above kNoNumber and so sorts behind
        // names without a number.
        if (c < '0' || c > '9' || value > kNoNumber)
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool MusicPlaylist::SortsBefore(const std::string& a, const std::string& b)
{
    const std::string baseA = BaseName(a), baseB = BaseName(b);
    const int32_t numberA = LeadingNumber(baseA), numberB = LeadingNumber(baseB);
    if (numberA != numberB)
        return numberA < numberB;
    return AsciiFold::Lower(baseA) < AsciiFold::Lower(baseB);
}

int32_t MusicPlaylist::BuildMusicPlaylist(std::vector<std::string>& list)
{
    list.clear();
    const std::string folder = MusicFolder();
    std::error_code ec;
    // A folder that cannot be opened sets ec, which leaves the list empty and the result 0.
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (HasMidExtension(name) && !it->is_directory(ec))
            list.push_back(folder + name);
    }
    // An exchange sort: each place takes every later entry that sorts before it.
    for (std::size_t i = 0; i + 1 < list.size(); ++i)
        for (std::size_t j = i + 1; j < list.size(); ++j)
            if (SortsBefore(list[j], list[i]))
                std::swap(list[i], list[j]);
    return static_cast<int32_t>(list.size());
}

}  // namespace kestrin
