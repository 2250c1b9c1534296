#pragma once
// A small world the server walks a client through by itself: it answers the
// login line and the commands "look", "go <exit>" and "who".
#include <map>
#include <string>
#include <vector>

namespace testserver {

class World {
public:
    struct Room {
        std::string name;
        std::vector<std::string> records;                 // sent on arrival and on "look"
        std::map<std::string, std::string> exits;        // exit word -> room name
    };

    // Records that answer one client line (login line or "<id> <command>").
    // room is the client's current room; "go" changes it.
    std::vector<std::string> Answer(const std::string& gbkLine, std::string& room) const;

    Room* AddRoom(const std::string& name);               // nullptr when it exists
    const Room* FindRoom(const std::string& name) const;
    bool Empty() const { return rooms_.empty(); }
    const std::string& FirstRoom() const { return order_.front(); }
    const std::vector<std::string>& RoomNames() const { return order_; }

    std::vector<std::string> login;                      // answer to the login line, after the room
    std::vector<std::string> who;                        // answer to "who"

private:
    std::map<std::string, Room> rooms_;
    std::vector<std::string> order_;
};

}  // namespace testserver
