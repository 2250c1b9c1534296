#pragma once
// What the loaded script lends the command language: its placeholders and
// its named pattern lists (each entry already a regular expression).
#include <string>
#include <vector>

namespace pellor {

struct ScriptLists {
    std::string Name;
    std::string ID;
    std::string TransObj;
    std::vector<std::string> Enemys;
    std::vector<std::string> Fight_Room;
    std::vector<std::string> Goods;
    std::vector<std::string> Notar;
    std::vector<std::string> Follow;
    std::vector<std::string> Wupin;
    std::vector<std::string> Nosell;

    // The list "!addlist"/"!dellist" name, compared without case; null for
    // any other name (the Seek list is the engine's).
    std::vector<std::string>* ByName(const std::string& name);
};

}  // namespace pellor
