#pragma once
// Fetches "/clientlist.txt" from the site over HTTP, always from the server,
// with caps on time and size; only a 200 answer that looks like a server
// list replaces the stored one.
#include <QString>

#include <cstdint>
#include <string>

namespace kestrin {

class ServerListDownload {
public:
    static constexpr const char* kAgent = "vornek-clientlist";
    static constexpr int kTimeoutMs = 5000;
    static constexpr int64_t kMaxBytes = 65536;

    struct Limits {
        int timeoutMs = kTimeoutMs;   // connect, each read, and the whole fetch
        int64_t maxBytes = kMaxBytes;
    };

    // Blocks (running a local event loop) until done; true when the list in
    // the folder was replaced. *why says what went wrong otherwise.
    static bool Run(const QString& site, const std::string& folder, Limits limits, std::string* why);
};

}  // namespace kestrin
