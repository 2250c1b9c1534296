/*
 * Plays timed MIDI messages through FluidSynth. Open builds settings, synthesizer and audio driver
 * in that order, and Close takes them down in reverse. Play runs on the caller's thread: SongPacer
 * decides when each message is due, and Send turns it into a synthesizer call. The volume level is
 * kept apart from the synthesizer, so it survives closing and reopening. FluidSynth's log is
 * shared by the whole process, so its last error sits in static storage behind a mutex.
 */
#include "platform/audio/MidiPlayer.h"

#include <fluidsynth.h>

#include <filesystem>
#include <mutex>

namespace platform {

namespace {

// FluidSynth says why it could not open an output only through its log; keep
// the latest error so the failure can say it, and print nothing.
std::mutex& LogMutex()
{
    static std::mutex mutex;
    return mutex;
}

// Callers must hold LogMutex while they use the returned reference.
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
    // A moved-from string has no specified content, so it is cleared explicitly.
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
    // Also creates both static objects here. Statics are destroyed in reverse order of
    // construction, so an object that calls this in its constructor is gone before they are.
    TakeLogError();
}

namespace {

// Returns false so that a caller can report and leave in one statement; a null error drops the
// text.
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
        // The error_code form does not throw: a failed check counts as a missing file and selects
        // the fallback.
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
    // A volume chosen before opening takes effect here: gain 0.5 at level 0.4 gives 0.2.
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
        // A driver named in the options is never replaced by another; the list serves only the
        // default choice.
        if (driver_ || !options_.driver.empty())
            break;
        fluid_settings_setstr(settings_, "audio.driver", other);
        driver_ = new_fluid_audio_driver(settings_, synth_);
    }
    if (!driver_) {
        // Taken before Close, so nothing logged during teardown can replace it. Each error
        // overwrites the one before, so this is the last one logged.
        const std::string why = TakeLogError();
        Close();
        return Fail(error, "no audio output" + (why.empty() ? std::string() : ": " + why));
    }
    return true;
}

void MidiPlayer::Close()
{
    // The driver goes first because it pulls audio from the synthesizer, which in turn was made
    // from the settings. Nulling each pointer makes a repeated Close harmless.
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

SongOutput::Result MidiPlayer::Play(const std::vector<SongEvent>& song, const StopWait& stopWait, std::string* error)
{
    if (!synth_ || !driver_) {
        Fail(error, "no output open");
        return Result::Failed;
    }
    const bool ended = SongPacer::Walk(song, stopWait, [this](uint32_t message) { Send(message); });
    // Needed after a stop too, when notes may still be held with their note-offs unsent.
    AllNotesOff();
    return ended ? Result::Ended : Result::Stopped;
}

void MidiPlayer::Send(uint32_t message)
{
    if (!synth_)
        return;
    // For example, 0x643C90 splits into status 0x90, data1 0x3C and data2 0x64: note on, channel
    // 0, key 60, velocity 100.
    const int status = static_cast<int>(message & 0xFF);
    const int channel = status & 0x0F;
    const int data1 = static_cast<int>(message >> 8 & 0xFF);
    const int data2 = static_cast<int>(message >> 16 & 0xFF);
    // Data bytes out of range are the synthesizer's to refuse.
    switch (status & 0xF0) {
    case 0x80:
        fluid_synth_noteoff(synth_, channel, data1);
        break;
    case 0x90:
        if (data2 == 0)
            fluid_synth_noteoff(synth_, channel, data1);
        else
            fluid_synth_noteon(synth_, channel, data1, data2);
        break;
    case 0xA0:
        fluid_synth_key_pressure(synth_, channel, data1, data2);
        break;
    case 0xB0:
        fluid_synth_cc(synth_, channel, data1, data2);
        break;
    case 0xC0:
        fluid_synth_program_change(synth_, channel, data1);
        break;
    case 0xD0:
        fluid_synth_channel_pressure(synth_, channel, data1);
        break;
    case 0xE0:
        // The bend is a 14-bit value with its low seven bits first: data1 0 and data2 64 give
        // 8192, the centre.
        fluid_synth_pitch_bend(synth_, channel, data1 | data2 << 7);
        break;
    // System messages, 0xF0 and up, and values without a status bit are dropped.
    default:
        break;
    }
}

void MidiPlayer::AllNotesOff()
{
    if (!synth_)
        return;
    fluid_synth_all_sounds_off(synth_, -1);
    // Cutting the sound leaves pedals and bends as they were, so each channel's controllers are
    // reset as well, or they would colour the next song.
    const int channels = fluid_synth_count_midi_channels(synth_);
    for (int channel = 0; channel < channels; ++channel)
        fluid_synth_cc(synth_, channel, 121, 0);
}

void MidiPlayer::SetVolume(float level)
{
    // Stored even while closed; Open then reads it.
    level_ = level < 0.0f ? 0.0f : (level > 1.0f ? 1.0f : level);
    if (synth_)
        fluid_synth_set_gain(synth_, options_.gain * level_.load());
}

int MidiPlayer::ActiveVoices() const
{
    return synth_ ? fluid_synth_get_active_voice_count(synth_) : 0;
}

}  // namespace platform
