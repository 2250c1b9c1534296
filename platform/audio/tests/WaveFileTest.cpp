/*
 * Feeds WaveFile::Read small WAV images built in memory, some valid and some damaged in one
 * particular way, and checks either the loaded shape or the reason for refusal. Most damaged
 * images start from Canonical and have one header field overwritten or their tail cut off. A
 * hand-built stereo 8-bit file covers the conversion to 16 bits.
 */
#include "platform/audio/WaveFile.h"
#include "platform/audio/tests/SoundFiles.h"
#include "tools/SoundWriter.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform {

namespace {

std::vector<uint8_t> Canonical()
{
    return SoundWriter::Wave({{440, 100}}); // 2205 mono 16-bit samples
}

// Overwrites a little-endian field of the header.
std::vector<uint8_t> WithField(std::vector<uint8_t> bytes, std::size_t offset, uint32_t value, int width)
{
    // Lowest byte first: 1000 in four bytes becomes E8 03 00 00. The at() call throws if the
    // offset lies outside the image.
    for (int i = 0; i < width; ++i)
        bytes.at(offset + i) = static_cast<uint8_t>(value >> (8 * i));
    return bytes;
}

std::vector<uint8_t> StereoEightBit()
{
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    // The RIFF size counts what follows its own field: 36 header bytes plus 400 data bytes.
    SoundWriter::PutLittleEndian(out, 36 + 400, 4);
    for (char c : std::string("WAVEfmt "))
        out.push_back(static_cast<uint8_t>(c));
    // The fmt chunk in order: its size 16, PCM, 2 channels, 11025 frames per second, 22050 bytes
    // per second, 2 bytes per frame, 8 bits per sample.
    for (auto [value, width] : std::initializer_list<std::pair<uint32_t, int>>{
             {16, 4}, {1, 2}, {2, 2}, {11025, 4}, {22050, 4}, {2, 2}, {8, 2}})
        SoundWriter::PutLittleEndian(out, value, width);
    for (char c : std::string("data"))
        out.push_back(static_cast<uint8_t>(c));
    SoundWriter::PutLittleEndian(out, 400, 4);
    for (int i = 0; i < 400; ++i)
        out.push_back(static_cast<uint8_t>(i % 2 ? 255 : 128)); // left silent, right loud
    return out;
}

struct WaveCase {
    const char* name;
    // A function instead of ready bytes, so each image is built only when its case runs.
    std::function<std::vector<uint8_t>()> bytes;
    bool loads;
    int channels;
    // Counts values over both channels: the 400 bytes of the stereo file are 200 frames but 400
    // samples.
    std::size_t samples;
    const char* reason; // part of the refusal text
};

TEST(WaveFileTest, LoadsOrRefusesWithAReason)
{
    // The offsets patched here are 4 for the RIFF size, 22 for the channel count and 40 for the
    // data length. A declared 1000 bytes yields 500 samples of two bytes each.
    const WaveCase cases[] = {
        {"canonical", Canonical, true, 1, 2205, ""},
        {"stereo8bit", StereoEightBit, true, 2, 400, ""},
        // The data length may promise less than is there: only that much is taken.
        {"dataShorterDeclared", [] { return WithField(Canonical(), 40, 1000, 4); }, true, 1, 500, ""},
        {"dataLongerDeclared", [] { return WithField(Canonical(), 40, 4411 * 2, 4); }, false, 0, 0,
         "shorter than its header says"},
        {"truncatedData", [] { auto b = Canonical(); b.resize(44 + 100); return b; }, false, 0, 0,
         "shorter than its header says"},
        {"headerOnly", [] { auto b = WithField(Canonical(), 40, 0, 4); b.resize(44); return WithField(b, 4, 36, 4); },
         false, 0, 0, "no samples"},
        {"shortOf44", [] { auto b = Canonical(); b.resize(43); return b; }, false, 0, 0, "shorter than a WAV header"},
        {"notAWave", [] { return std::vector<uint8_t>(100, 'x'); }, false, 0, 0, "not a readable WAV"},
        {"sixChannels", [] { return WithField(Canonical(), 22, 6, 2); }, false, 0, 0, ""},
    };
    SoundFiles files;
    for (const WaveCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = files.Write(std::string(c.name) + ".wav", c.bytes());
        WaveData wave;
        std::string error;
        ASSERT_EQ(WaveFile::Read(path, wave, &error), c.loads) << error;
        if (c.loads) {
            EXPECT_EQ(wave.channels, c.channels);
            EXPECT_EQ(wave.samples.size(), c.samples);
            // Two bytes per channel even for the 8-bit file, since the field describes the
            // converted samples.
            EXPECT_EQ(wave.blockAlign, 2 * c.channels);
        } else {
            EXPECT_TRUE(wave.samples.empty());
            // An empty reason is found in any text, so the six-channel case only has to give some
            // message, which the next check ensures.
            EXPECT_NE(error.find(c.reason), std::string::npos) << error;
            EXPECT_FALSE(error.empty());
        }
    }
    // A path that was never written has to fail with a message too.
    WaveData wave;
    std::string error;
    EXPECT_FALSE(WaveFile::Read(files.Path("missing.wav"), wave, &error));
    EXPECT_FALSE(error.empty());
}

TEST(WaveFileTest, SamplesComeOutAsSixteenBit)
{
    SoundFiles files;
    WaveData wave;
    ASSERT_TRUE(WaveFile::Read(files.Write("s.wav", StereoEightBit()), wave, nullptr));
    ASSERT_GE(wave.samples.size(), 2u);
    EXPECT_EQ(wave.samples[0], 0);               // 128 is the 8-bit zero
    // 255 is 127 steps above the middle: 127 / 128 * 32767 rounds to 32511.
    EXPECT_GT(wave.samples[1], 32000);           // 255 near the top
    EXPECT_EQ(wave.sampleRate, 11025);
}

} // namespace

}  // namespace platform
