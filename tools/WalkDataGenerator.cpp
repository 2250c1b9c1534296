/*
 * Writes a graph of rooms twice, as sectioned text in rooms.dat and as JSON in webmap.json. The
 * graph comes either from a parsed world file, whose rooms get positions by following their exits,
 * or from a generated square grid; both ways end in WriteGraph. Exits are stored as room names, so
 * a target has to be spelled just as that room's own name is.
 */
#include "tools/WalkDataGenerator.h"

#include "platform/text/TextCodec.h"
#include "testserver/RoomTitle.h"
#include "testserver/Scenario.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <vector>

using namespace platform;

using namespace testserver;

struct WalkDataGenerator::Graph {
    struct Room {
        std::string name, alias;  // GBK
        double x = 0, y = 0;
        std::vector<std::string> exits;
    };
    std::vector<Room> rooms;
};

namespace {

bool Write(const std::string& path, const std::string& bytes, std::string* error)
{
    // Binary mode keeps the \r\n line ends of rooms.dat from being translated. A failed open
    // leaves the stream in a failed state, so the test after the output reports that too.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
    if (!out && error)
        *error = "cannot write " + path;
    return static_cast<bool>(out);
}

std::string JsonText(const std::string& gbk)
{
    std::string out;
    // Escaping comes after the conversion because the second byte of a GBK character can equal a
    // backslash, while the bytes of a multi-byte UTF-8 character are all 0x80 or above.
    for (char c : TextCodec::GbkToUtf8(gbk)) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return "\"" + out + "\"";
}

bool WriteGraph(const WalkDataGenerator::Graph& g, const std::string& outDir, std::string* error)
{
    std::filesystem::create_directories(outDir);
    std::string dat, json = "[\n";
    int section = 1;
    for (const auto& r : g.rooms) {
        dat += "[" + std::to_string(section++) + "]\r\nName1=" + r.name + "\r\n";
        if (!r.alias.empty())
            dat += "Name2=" + r.alias + "\r\n";
        for (std::size_t i = 0; i < r.exits.size(); ++i)
            dat += "Out" + std::to_string(i + 1) + "=" + r.exits[i] + "\r\n";
        char point[64];
        std::snprintf(point, sizeof point, "\"x\":%.4f,\"y\":%.4f", r.x, r.y);
        // json starts out 2 characters long, so a longer string means a room came before and a
        // comma is due.
        json += std::string(json.size() > 2 ? ",\n" : "") + "{\"n\":" + JsonText(r.name) + "," + point + ",\"e\":[";
        for (std::size_t i = 0; i < r.exits.size(); ++i)
            json += (i ? "," : "") + JsonText(r.exits[i]);
        json += "]}";
    }
    json += "\n]\n";
    return Write(outDir + "/rooms.dat", dat, error) && Write(outDir + "/webmap.json", json, error);
}

} // namespace

bool WalkDataGenerator::FromWorldFile(const std::string& worldFile, const std::string& outDir, std::string* error)
{
    auto scenario = Scenario::ParseFile(worldFile, error);
    if (!scenario)
        return false;
    const World& world = scenario->GetWorld();
    if (world.Empty()) {
        if (error)
            *error = worldFile + ": no rooms";
        return false;
    }
    // Lay the rooms out breadth-first from the first, one step per exit word.
    const std::map<std::string, std::pair<int, int>> steps = {
        {"north", {0, -1}}, {"south", {0, 1}}, {"east", {1, 0}}, {"west", {-1, 0}},
        {"up", {1, -1}},    {"down", {-1, 1}}};
    // Doubles as the visited set. y grows to the south, and rooms can share a position: up leads
    // to (1, -1), and so does north followed by east.
    std::map<std::string, std::pair<int, int>> at{{world.FirstRoom(), {0, 0}}};
    std::queue<std::string> queue;
    queue.push(world.FirstRoom());
    while (!queue.empty()) {
        const World::Room* room = world.FindRoom(queue.front());
        const auto here = at[queue.front()];
        queue.pop();
        for (const auto& [word, key] : room->exits) {
            auto step = steps.find(word);
            const auto d = step == steps.end() ? std::pair{1, 1} : step->second;
            // try_emplace keeps the first position found, so a room is queued once and loops in
            // the map come to an end. Exits to unknown rooms are passed over.
            if (world.FindRoom(key) && at.try_emplace(key, here.first + d.first, here.second + d.second).second)
                queue.push(key);
        }
    }
    Graph g;
    for (const std::string& key : world.RoomNames()) {
        const World::Room* room = world.FindRoom(key);
        Graph::Room r;
        r.name = RoomTitle::Of(*room);
        if (r.name.empty())
            r.name = key;
        // The key is kept as a second name where a title has replaced it.
        r.alias = key != r.name ? key : "";
        // Rooms the walk didn't reach keep the default position (0, 0), while the first room lands
        // at (0.5, 0.5).
        auto p = at.find(key);
        if (p != at.end()) {
            r.x = 0.5 + p->second.first * kSpacing;
            r.y = 0.5 + p->second.second * kSpacing;
        }
        // The exit word is dropped, and the target gets the same choice of title or key as r.name
        // above, so the two strings match.
        for (const auto& [word, target] : room->exits)
            if (const World::Room* there = world.FindRoom(target))
                r.exits.push_back(RoomTitle::Of(*there).empty() ? target : RoomTitle::Of(*there));
        g.rooms.push_back(std::move(r));
    }
    return WriteGraph(g, outDir, error);
}

std::string WalkDataGenerator::LargeRoomName(int index)
{
    return "荒原" + std::to_string(index / kGridSide) + "-" + std::to_string(index % kGridSide);
}

bool WalkDataGenerator::LargeWorld(const std::string& outDir, std::string* error)
{
    Graph g;
    const int n = kGridSide;
    for (int i = 0; i < n * n; ++i) {
        const int row = i / n, col = i % n;
        Graph::Room r;
        r.name = LargeRoomName(i);
        r.x = col * kSpacing;
        r.y = row * kSpacing;
        // Exits are listed above, right, below, left, and the tests end them at the grid's edges.
        // Without col + 1 < n, room i + 1 of the last column would be the first room of the next
        // row.
        if (row > 0)
            r.exits.push_back(LargeRoomName(i - n));
        if (col + 1 < n)
            r.exits.push_back(LargeRoomName(i + 1));
        if (row + 1 < n)
            r.exits.push_back(LargeRoomName(i + n));
        if (col > 0)
            r.exits.push_back(LargeRoomName(i - 1));
        g.rooms.push_back(std::move(r));
    }
    return WriteGraph(g, outDir, error);
}
