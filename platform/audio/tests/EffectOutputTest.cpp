#include "platform/audio/SoundBuffer3D.h"
#include "platform/audio/SoundDevice3D.h"
#include "platform/audio/WaveFile.h"
#include "platform/audio/tests/SoundFiles.h"
#include "tools/SoundWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

// OpenAL Soft's wave-file output mixes in real time, so the test waits (bounded)
// for the effect to finish before it closes the device and reads the file.
TEST(EffectOutputTest, AnEffectReachesTheWaveOutput)
{
    SoundFiles files;
    const std::string out = SoundFiles::OpenAlOutput();

    WaveData wave;
    ASSERT_TRUE(WaveFile::Read(files.Write("hit.wav", SoundWriter::Wave({{660, 150}})), wave, nullptr));
    {
        SoundDevice3D device;
        std::string error;
        ASSERT_TRUE(device.Open(&error)) << error;
        const float front[3] = {-1, 0, 0}, top[3] = {0, 1, 0};
        ASSERT_TRUE(device.SetListener(0.01f, front, top, &error)) << error;
        SoundBuffer3D buffer;
        ASSERT_EQ(buffer.Create(wave, device.Rolloff()), 0);
        ASSERT_EQ(buffer.SetPosition(0, 0, 0), 0);
        bool playing = true;
        ASSERT_EQ(buffer.GetPlaying(playing), 0);
        EXPECT_FALSE(playing);
        ASSERT_EQ(buffer.Play(false), 0);
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        do {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ASSERT_EQ(buffer.GetPlaying(playing), 0);
        } while (playing && std::chrono::steady_clock::now() < limit);
        EXPECT_FALSE(playing);
        // A buffer that was never given samples is refused.
        SoundBuffer3D empty;
        EXPECT_NE(empty.Create(WaveData{}, 1.0f), 0);
        EXPECT_FALSE(empty.IsCreated());
        EXPECT_NE(empty.Play(false), 0);
    }
    // The device is closed: the file is complete.
    EXPECT_GT(SoundFiles::Peak(out), 2000);
}

TEST(EffectOutputTest, ErrorNamesForTraces)
{
    EXPECT_STREQ(SoundDevice3D::ErrorName(0xA003), "AL_INVALID_VALUE");
    EXPECT_STREQ(SoundDevice3D::ErrorName(12345), "Unknown Error");
}

} // namespace

}  // namespace platform
