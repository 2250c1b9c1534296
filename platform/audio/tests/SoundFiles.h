#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

class MidiPlayer;

// A scratch folder for sound tests, and what a test needs to look at output.
class SoundFiles {
public:
    SoundFiles();
    ~SoundFiles();
    SoundFiles(const SoundFiles&) = delete;
    SoundFiles& operator=(const SoundFiles&) = delete;

    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
    std::string Path(const std::string& name) const { return root_ + "/" + name; }

    // Largest absolute sample of a WAV file; -1 when it cannot be read.
    static int Peak(const std::string& path);
    // Whether every voice of the player ends within the time: voices end at the
    // synthesizer's next block, a few milliseconds after they are silenced.
    static bool FallsSilent(const MidiPlayer& player, int milliseconds);
    // Makes OpenAL Soft write what it plays to a WAV file and returns its path.
    // OpenAL reads its settings once, at the process's first OpenAL call, so the
    // file is one for the whole process, in a folder that lives as long; each
    // device that opens rewrites it. Call before any OpenAL call.
    static std::string OpenAlOutput();

private:
    std::string root_;
};

}  // namespace platform
