#pragma once
// The generated fight data (fighter sheets and their table, a pair of
// backgrounds per map) and the ground-object sheets with Object.txt.
#include "tools/GameDataGenerator.h"

#include <string>
#include <vector>

class FightDataGenerator {
public:
    static constexpr int kFighterWidth = 48;
    static constexpr int kFighterHeight = 64;

    static bool Add(std::vector<GameDataGenerator::File>& files, const std::vector<std::string>& mapNames,
                    std::string* error);
};
