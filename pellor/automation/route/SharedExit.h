#pragma once
#include <cstdint>
#include <string>

namespace pellor {

// A move open from anywhere to one carrying the travel item obj with at
// least mp MP.
class SharedExit {
public:
    std::string obj;
    std::string out;
    std::string cmd;
    int32_t mp = 0;

    // The exit text: the item made the target, then its command.
    std::string AsExit() const { return out + ":/t " + obj + ";" + cmd; }
};

}  // namespace pellor
