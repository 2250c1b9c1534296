/*
 * Checks the tone player twice: on the samples it synthesises, and on the WAV file that OpenAL
 * Soft writes while the same tune plays. Both checks estimate pitch by counting zero crossings, so
 * they need no exact sample values.
 */
#include "platform/audio/TonePlayer.h"
#include "platform/audio/tests/SoundFiles.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace platform {

namespace {

// Hertz of a stretch of one channel, from its rising zero crossings.
double Frequency(const std::vector<int16_t>& samples, int channels, int channel, std::size_t first, std::size_t frames,
                 int rate)
{
    // One crossing more or less shifts the result by rate / frames. Over 1433 frames at 22050 Hz
    // that is about 15 Hz, so the tolerance of 40 allows for two miscounted crossings.
    int crossings = 0;
    for (std::size_t i = first + 1; i < first + frames; ++i)
        if (samples[(i - 1) * channels + channel] < 0 && samples[i * channels + channel] >= 0)
            ++crossings;
    return double(crossings) * rate / double(frames);
}

const std::vector<TonePlayer::Tone> kTune = {{1046, 65}, {1175, 65}, {1318, 65}, {1046, 65}};

TEST(TonePlayer, SynthesisedTonesFollowOneAnother)
{
    const WaveData wave = TonePlayer::Synthesise(kTune);
    ASSERT_EQ(wave.channels, 1);
    const std::size_t frames = TonePlayer::kSampleRate * 65 / 1000;
    // Each tone is cut to whole frames separately: 4 * 1433 = 5732, whereas 260 ms taken in one
    // piece would give 5733.
    ASSERT_EQ(wave.samples.size(), 4 * frames);
    for (std::size_t t = 0; t < kTune.size(); ++t) {
        SCOPED_TRACE(t);
        EXPECT_NEAR(Frequency(wave.samples, 1, 0, t * frames, frames, TonePlayer::kSampleRate), kTune[t].hertz, 40);
    }
    // Each tone starts and ends at silence.
    EXPECT_EQ(wave.samples.front(), 0);
    EXPECT_EQ(wave.samples[frames - 1], 0);
}

TEST(TonePlayer, TheTuneReachesTheWaveOutput)
{
    // Has to come before the player opens its device, because OpenAL reads these settings only
    // once.
    const std::string out = SoundFiles::OpenAlOutput();
    {
        TonePlayer player;
        std::string error;
        ASSERT_TRUE(player.Play(kTune, &error)) << error;
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (player.IsPlaying() && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(player.IsPlaying());
        // Closing the device completes the file that is read below.
        player.Close();
    }
    WaveData wave;
    ASSERT_TRUE(WaveFile::Read(out, wave, nullptr));
    ASSERT_GT(wave.channels, 0);
    // The sounding stretch: from the first to the last loud sample.
    const std::size_t frames = wave.samples.size() / std::size_t(wave.channels);
    // These start values make the ASSERT_LT below fail when no sample is loud enough.
    std::size_t first = frames, last = 0;
    for (std::size_t i = 0; i < frames; ++i)
        if (std::abs(int(wave.samples[i * wave.channels])) > 1000) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last);
    // Four tones of 65 ms make 260 ms. The quiet ramps at the outer ends shorten the loud stretch
    // slightly, which the tolerance absorbs.
    const double ms = double(last - first) * 1000.0 / wave.sampleRate;
    EXPECT_NEAR(ms, 260, 15);
    // The third tone is the highest.
    const std::size_t tone = std::size_t(wave.sampleRate) * 65 / 1000;
    // Skips two tones and an eighth of the third, then measures three quarters of it, so an eighth
    // is left at either end as a margin against the neighbouring tones.
    const double third = Frequency(wave.samples, wave.channels, 0, first + 2 * tone + tone / 8, tone * 3 / 4,
                                   wave.sampleRate);
    EXPECT_NEAR(third, 1318, 60);
}

} // namespace

}  // namespace platform
