/*
 * Gives sound tests a private temporary folder that is deleted with the object, and ways to judge
 * output by its loudest sample or by the player's voice count. OpenAlOutput uses one such folder
 * for the whole process and points OpenAL Soft at a file in it.
 */
#include "platform/audio/tests/SoundFiles.h"

#include "platform/audio/MidiPlayer.h"
#include "platform/audio/WaveFile.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace platform {

SoundFiles::SoundFiles()
{
    char tmpl[] = "/tmp/soundfilesXXXXXX";
    // mkdtemp replaces the X's in place, so the template has to be a writable array.
    root_ = ::mkdtemp(tmpl);
}

SoundFiles::~SoundFiles()
{
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(root_, ec);
}

std::string SoundFiles::Write(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    const std::string path = Path(name);
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete when its
    // path is returned.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    return path;
}

int SoundFiles::Peak(const std::string& path)
{
    WaveData wave;
    if (!WaveFile::Read(path, wave, nullptr))
        return -1;
    int peak = 0;
    // Widened to int first, since the magnitude of -32768 does not fit in 16 bits.
    for (int16_t s : wave.samples)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

bool SoundFiles::FallsSilent(const MidiPlayer& player, int milliseconds)
{
    const auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (player.ActiveVoices() > 0 && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return player.ActiveVoices() == 0;
}

std::string SoundFiles::OpenAlOutput()
{
    static const SoundFiles folder;
    // The lambda runs on the first call only; later calls return the same path.
    static const std::string wavPath = [] {
        const std::string path = folder.Path("openal-out.wav");
        const std::string conf = folder.Path("alsoft.conf");
        std::ofstream(conf) << "[general]\nchannels=stereo\n[wave]\nfile=" << path << "\n";
        ::setenv("ALSOFT_CONF", conf.c_str(), 1);
        ::setenv("ALSOFT_DRIVERS", "wave", 1);
        return path;
    }();
    return wavPath;
}

}  // namespace platform
