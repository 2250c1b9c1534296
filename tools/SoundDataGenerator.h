#pragma once
// The generated sounds beside the program: the six effect WAVs (16-bit PCM
// with the canonical 44-byte header) and Standard MIDI Files under sound\.
#include "tools/GameDataGenerator.h"

#include <vector>

class SoundDataGenerator {
public:
    static void Add(std::vector<GameDataGenerator::File>& files);
};
