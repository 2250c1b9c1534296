/*
 * Reads the server list and replaces it on disk. Parse splits the text into lines, Fields splits
 * each line at colons, and IsPort checks the two middle fields. Replace accepts new bytes only if
 * LooksLikeList passes them and Parse finds at least one server, then writes them unchanged to a
 * temporary file and renames it over the list.
 */
#include "kestrin/state/ServerList.h"

#include "platform/text/TextCodec.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace kestrin {
using namespace ::platform;

namespace {

bool IsPort(const std::string& text)
{
    // At most five digits keeps v within 99999, so it cannot overflow; leading zeros pass, as in
    // "00080".
    if (text.empty() || text.size() > 5)
        return false;
    long v = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return false;
        v = v * 10 + (c - '0');
    }
    return v >= 1 && v <= 65535;
}

std::vector<std::string> Fields(std::string_view line)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    while (from <= line.size()) {
        std::size_t at = TextCodec::FindAscii(line, ':', from);
        if (at == std::string_view::npos)
            at = line.size();
        // Empty fields are dropped, so "A::80:90:B" still yields four.
        if (at > from)
            out.emplace_back(line.substr(from, at - from));
        from = at + 1;
    }
    return out;
}

} // namespace

std::vector<ServerEntry> ServerList::Parse(std::string_view text, std::vector<std::string>* skipped)
{
    std::vector<ServerEntry> servers;
    std::size_t from = 0;
    int lineNo = 0;
    while (from < text.size() && servers.size() < kMaxServers) {
        std::size_t end = text.find_first_of("\r\n", from);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(from, end - from);
        from = end + 1;
        // Takes "\r\n" as one line end, which keeps lineNo true to the file.
        if (end < text.size() && text[end] == '\r' && from < text.size() && text[from] == '\n')
            ++from;
        ++lineNo;
        // Blank lines count in lineNo but are not reported as skipped.
        if (line.find_first_not_of(" \t") == std::string_view::npos)
            continue;
        std::vector<std::string> f = Fields(line);
        const char* fault = nullptr;
        if (f.size() != 4)
            fault = "not four fields";
        else if (!IsPort(f[1]) || !IsPort(f[2]))
            fault = "port outside 1-65535";
        if (fault) {
            if (skipped)
                skipped->push_back("clientlist line " + std::to_string(lineNo) + ": " + fault);
            continue;
        }
        servers.push_back({TextCodec::Cut(f[0], kTextMax), f[1], f[2], TextCodec::Cut(f[3], kTextMax)});
    }
    return servers;
}

bool ServerList::LooksLikeList(std::string_view bytes)
{
    std::string_view head = bytes.substr(0, kCheckBytes);
    if (head.size() <= 7)
        return false;
    // Turns away a web page that arrived in place of the list; its text could well contain a colon
    // too.
    for (const char* marker : {"<html", "<HTML", "<!DOCTYPE", "<!doctype"})
        if (head.find(marker) != std::string_view::npos)
            return false;
    return head.find(':') != std::string_view::npos;
}

bool ServerList::Replace(const std::string& folder, std::string_view bytes)
{
    namespace fs = std::filesystem;
    const fs::path temp = fs::path(folder) / kTempName;
    const fs::path list = fs::path(folder) / kFileName;
    std::error_code ec;
    // Clears a leftover temporary file first, even when the new bytes are then refused.
    fs::remove(temp, ec);
    if (!LooksLikeList(bytes) || Parse(bytes).empty())
        return false;
    {
        // The stream must be closed by the end of this scope, before the rename below.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        out.flush();
        if (!out) {
            out.close();
            fs::remove(temp, ec);
            return false;
        }
    }
    // A read-only list is still replaced: the rename needs only the folder.
    fs::rename(temp, list, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool ServerList::ReadFile(const std::string& path, std::string& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    // Reached only once the file is open, so bytes keeps its old content when opening fails.
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace kestrin
