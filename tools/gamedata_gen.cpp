// gamedata-gen <out-dir>: writes the generated GameData tree and its data.pk.
#include "tools/GameDataGenerator.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: gamedata-gen OUT-DIR\n");
        return 2;
    }
    std::string error;
    if (!GameDataGenerator().WriteAll(argv[1], &error)) {
        std::fprintf(stderr, "gamedata-gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
