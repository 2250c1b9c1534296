#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The samples of a WAV file, as 16-bit signed values, channels interleaved.
struct WaveData {
    int32_t channels = 0;
    int32_t sampleRate = 0;
    int32_t bitsPerSample = 16;
    int32_t blockAlign = 0; // bytes per sample frame of `samples`
    std::vector<int16_t> samples;
};

// Reads a WAV effect through libsndfile. Refused (false, with the reason): files
// shorter than the 44-byte canonical header, anything libsndfile cannot read as a
// WAV, more than two channels, no samples, and data shorter than its header says.
class WaveFile {
public:
    static constexpr int64_t kHeaderSize = 44;
    static bool Read(const std::string& path, WaveData& out, std::string* error);
};

}  // namespace platform
