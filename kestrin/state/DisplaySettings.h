#pragma once
#include <cstdint>

namespace kestrin {

class DisplayState;

// The 4-byte record of the display choices inside client.cfg.
struct DisplaySettings {
    uint8_t mode = 0;
    uint8_t backgroundMusic = 0;
    uint8_t imagesHidden = 0;
    uint8_t messageClassification = 0;

    static DisplaySettings FromBytes(const uint8_t bytes[4]);
    void ToBytes(uint8_t bytes[4]) const;

    // Applies the mode (above 3 counts as 3) and the three switches.
    void ApplyTo(DisplayState& state) const;
    static DisplaySettings FromState(const DisplayState& state);
};
static_assert(sizeof(DisplaySettings) == 4);

}  // namespace kestrin
