// walkdata-gen WORLD-FILE OUT-DIR: OUT-DIR/demo and OUT-DIR/large, each
// with a rooms.dat and a webmap.json.
#include "tools/WalkDataGenerator.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: walkdata-gen WORLD-FILE OUT-DIR\n");
        return 2;
    }
    std::string error;
    const std::string out = argv[2];
    if (!WalkDataGenerator::FromWorldFile(argv[1], out + "/demo", &error) ||
        !WalkDataGenerator::LargeWorld(out + "/large", &error)) {
        std::fprintf(stderr, "walkdata-gen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
