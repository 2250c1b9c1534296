#pragma once
// clientlist.txt: one server a line, host:game port:registration port:name,
// GBK. The list is refreshed from the site at every start; a refused or
// failed download keeps the old file.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kestrin {

struct ServerEntry {
    std::string host;             // at most 63 bytes
    std::string gamePort;         // decimal text, 1-65535
    std::string registrationPort;
    std::string name;             // at most 63 bytes
};

class ServerList {
public:
    static constexpr std::size_t kMaxServers = 64;
    static constexpr std::size_t kTextMax = 63;
    static constexpr std::size_t kCheckBytes = 1023;
    static constexpr const char* kFileName = "clientlist.txt";
    static constexpr const char* kTempName = "clientlist.tmp";

    // Every line on its own: blank lines are passed over; a line without
    // exactly four fields or with a port outside 1-65535 is skipped and
    // described in *skipped. At most 64 servers.
    static std::vector<ServerEntry> Parse(std::string_view text, std::vector<std::string>* skipped = nullptr);

    // Whether downloaded bytes look like a server list and not an error page.
    static bool LooksLikeList(std::string_view bytes);

    // Writes the bytes to the temporary beside the list and, when they pass
    // LooksLikeList and hold at least one server, renames it over the list
    // in one step. False (and the old list untouched) otherwise.
    static bool Replace(const std::string& folder, std::string_view bytes);

    // The whole file; false when it cannot be read.
    static bool ReadFile(const std::string& path, std::string& bytes);
};

}  // namespace kestrin
