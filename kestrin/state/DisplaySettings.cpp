/*
 * Carries the display choices between their four stored bytes and the live DisplayState. FromBytes
 * and ToBytes keep the values raw; ApplyTo brings them into range, so a stored mode of 7 survives
 * a byte round trip but comes back from FromState as 3 once applied.
 */
#include "kestrin/state/DisplaySettings.h"

#include "kestrin/state/DisplayState.h"

namespace kestrin {

DisplaySettings DisplaySettings::FromBytes(const uint8_t bytes[4])
{
    return DisplaySettings{bytes[0], bytes[1], bytes[2], bytes[3]};
}

void DisplaySettings::ToBytes(uint8_t bytes[4]) const
{
    bytes[0] = mode;
    bytes[1] = backgroundMusic;
    bytes[2] = imagesHidden;
    bytes[3] = messageClassification;
}

void DisplaySettings::ApplyTo(DisplayState& state) const
{
    state.ApplyDisplayMode(mode > 3 ? 3 : mode);
    state.backgroundMusic = backgroundMusic != 0;
    state.imagesHidden = imagesHidden != 0;
    // Only 1 turns this on, while the other two switches take any nonzero byte.
    state.messageClassification = messageClassification == 1;
}

DisplaySettings DisplaySettings::FromState(const DisplayState& state)
{
    return DisplaySettings{static_cast<uint8_t>(state.displayMode), static_cast<uint8_t>(state.backgroundMusic),
                           static_cast<uint8_t>(state.imagesHidden),
                           static_cast<uint8_t>(state.messageClassification ? 1 : 0)};
}

}  // namespace kestrin
