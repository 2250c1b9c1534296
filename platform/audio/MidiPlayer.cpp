#include "platform/audio/MidiPlayer.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>

namespace {

// FluidSynth reports why it refused a song only through its log; keep the latest
// error so the refusal can say it, and print nothing.
std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::string& LastLogError()
{
    static std::string text;
    return text;
}

void KeepError(int, const char* message, void*)
{
    std::lock_guard<std::mutex> lock(LogMutex());
    LastLogError() = message ? message : "";
}

void Quiet(int, const char*, void*) {}

std::string TakeLogError()
{
    std::lock_guard<std::mutex> lock(LogMutex());
    std::string text = std::move(LastLogError());
    LastLogError().clear();
    return text;
}

} // namespace

void MidiPlayer::InstallLog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        fluid_set_log_function(FLUID_ERR, KeepError, nullptr);
        fluid_set_log_function(FLUID_WARN, Quiet, nullptr);
        fluid_set_log_function(FLUID_INFO, Quiet, nullptr);
        fluid_set_log_function(FLUID_DBG, Quiet, nullptr);
    });
    TakeLogError();
}

namespace {

bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

} // namespace

MidiPlayer::~MidiPlayer()
{
    Close();
}

bool MidiPlayer::Open(std::string* error)
{
    Close();
    InstallLog();
    TakeLogError();
    std::string font = options_.soundFont;
    if (font.empty()) {
        std::error_code ec;
        font = std::filesystem::exists(kDefaultSoundFont, ec) ? kDefaultSoundFont : kFallbackSoundFont;
    }
    settings_ = new_fluid_settings();
    if (!settings_)
        return Fail(error, "no synthesizer settings");
    if (!options_.driver.empty())
        fluid_settings_setstr(settings_, "audio.driver", options_.driver.c_str());
    if (!options_.fileName.empty())
        fluid_settings_setstr(settings_, "audio.file.name", options_.fileName.c_str());
    fluid_settings_setnum(settings_, "synth.gain", options_.gain * level_.load());
    synth_ = new_fluid_synth(settings_);
    if (!synth_) {
        Close();
        return Fail(error, "no synthesizer");
    }
    if (fluid_synth_sfload(synth_, font.c_str(), 1) == FLUID_FAILED) {
        Close();
        return Fail(error, "no sound font at " + font);
    }
    driver_ = new_fluid_audio_driver(settings_, synth_);
    // FluidSynth tries only its one default; a desktop may have another of these.
    for (const char* other : {"pulseaudio", "pipewire", "alsa", "sdl2", "oss"}) {
        if (driver_ || !options_.driver.empty())
            break;
        fluid_settings_setstr(settings_, "audio.driver", other);
        driver_ = new_fluid_audio_driver(settings_, synth_);
    }
    if (!driver_) {
        const std::string why = TakeLogError();
        Close();
        return Fail(error, "no audio output" + (why.empty() ? std::string() : ": " + why));
    }
    return true;
}

void MidiPlayer::Close()
{
    if (driver_) {
        delete_fluid_audio_driver(driver_);
        driver_ = nullptr;
    }
    if (synth_) {
        delete_fluid_synth(synth_);
        synth_ = nullptr;
    }
    if (settings_) {
        delete_fluid_settings(settings_);
        settings_ = nullptr;
    }
}

SongOutput::Result MidiPlayer::Play(const std::vector<uint8_t>& song, const StopWait& stopWait, std::string* error)
{
    if (!synth_ || !driver_) {
        Fail(error, "no output open");
        return Result::Refused;
    }
    fluid_player_t* player = new_fluid_player(synth_);
    if (!player) {
        Fail(error, "no file player");
        return Result::Refused;
    }
    TakeLogError();
    Result result = Result::Ended;
    if (fluid_player_add_mem(player, song.data(), song.size()) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
        result = Result::Refused;
    } else {
        while (fluid_player_get_status(player) == FLUID_PLAYER_PLAYING) {
            if (stopWait(kStopPollMs)) {
                result = Result::Stopped;
                break;
            }
        }
        fluid_player_stop(player);
        fluid_player_join(player);
        // A song the player could not read ends at once without a single tick.
        if (result == Result::Ended && fluid_player_get_total_ticks(player) <= 0)
            result = Result::Refused;
    }
    delete_fluid_player(player);
    AllNotesOff();
    if (result == Result::Refused) {
        const std::string why = TakeLogError();
        Fail(error, why.empty() ? "the player refused the song" : why);
    }
    return result;
}

void MidiPlayer::AllNotesOff()
{
    if (!synth_)
        return;
    fluid_synth_all_sounds_off(synth_, -1);
    const int channels = fluid_synth_count_midi_channels(synth_);
    for (int channel = 0; channel < channels; ++channel)
        fluid_synth_cc(synth_, channel, 121, 0);
}

void MidiPlayer::SetVolume(float level)
{
    level_ = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    if (synth_)
        fluid_synth_set_gain(synth_, options_.gain * level_.load());
}

int MidiPlayer::ActiveVoices() const
{
    return synth_ ? fluid_synth_get_active_voice_count(synth_) : 0;
}
