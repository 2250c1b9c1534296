/*
 * Plays short effects from fixed slots on a 3D sound device and runs background music on a thread
 * of its own. Init opens the device and fills the slots; PlayEffect and ReplayEffect then work on
 * them directly. StartMusic ends any earlier thread and starts MusicThreadProc, which picks the
 * next song that can be parsed, plays it and posts the song-end callback if it played to its end.
 * The threads meet in the stop flag, the running flag and the pointer to the current output, each
 * under its own mutex, and all trace lines pass through one locked sink.
 */
#include "kestrin/sound/GameSound.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/sound/MidiSong.h"
#include "kestrin/sound/MusicPlaylist.h"
#include "platform/audio/MidiPlayer.h"
#include "platform/audio/WaveFile.h"
#include "platform/fs/PathResolver.h"
#include "platform/ui/UiPoster.h"

#include <cstdio>

namespace kestrin {
using namespace ::platform;

GameSound theGameSound;

namespace {

constexpr const char* kSourceFile = "3DSound";

struct Slot {
    const char* file;
    bool required;
    const char* failure;
};

// The index is the slot number. Optional files need no failure text, since Init reads it only for
// required ones.
constexpr Slot kSlots[GameSound::kEffectSlots] = {
    {"Message.wav", true, "Couldn't load Message.WAV!"},
    {"MsgSent.wav", true, "Couldn't load MsgSent.WAV!"},
    {"sfx_click.wav", false, nullptr},
    {"sfx_map.wav", false, nullptr},
    {"sfx_hit.wav", false, nullptr},
    {"sfx_level.wav", false, nullptr},
};

std::mutex& TraceMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<void(const std::string&)>& TraceSink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}

// The lock is held while the sink runs, so lines of both threads don't mix and the sink can't be
// replaced in mid-call. A sink must therefore not trace or call SetTraceSink itself: the mutex is
// not recursive.
void Trace(const std::string& line)
{
    std::lock_guard<std::mutex> lock(TraceMutex());
    if (auto& sink = TraceSink())
        sink(line);
    else
        DebugTrace("%s", line.c_str());
}

bool InSlotRange(int32_t slot)
{
    return slot >= 0 && slot < GameSound::kEffectSlots;
}

} // namespace

void ReportSoundError(int code, const char* sourceFile, int line)
{
    char text[256];
    std::snprintf(text, sizeof text, "Sound Error %s\nin file %s at line %d", SoundDevice3D::ErrorName(code),
                  sourceFile, line);
    GameSound::DebugOut(text);
}

GameSound::GameSound()
{
    // The program's object lives until after main: what its music thread may
    // still use while it is destroyed is made first, so it is destroyed after.
    TraceMutex();
    TraceSink();
    DebugTrace("%s", "");
    MidiPlayer::InstallLog();
}

GameSound::~GameSound()
{
    // The thread uses this object's members, and destroying a std::thread that is still joinable
    // ends the program.
    JoinMusicThread();
    ReleaseEffects();
}

void GameSound::DebugOut(const char* text)
{
    Trace(std::string(text) + "\r\n");
}

void GameSound::MusicTrace(const std::string& file, const std::string& text)
{
    Trace(file + ": " + text);
}

void GameSound::SetTraceSink(std::function<void(const std::string&)> sink)
{
    // Once this returns, the former sink is not called again. An empty function brings DebugTrace
    // back.
    std::lock_guard<std::mutex> lock(TraceMutex());
    TraceSink() = std::move(sink);
}

void GameSound::ReleaseEffects()
{
    for (SoundBuffer3D& effect : effects_)
        effect.Release();
}

int GameSound::Init()
{
    // Buffers go before the device they were created on.
    ReleaseEffects();
    device_.Close();
    std::string error;
    created_ = device_.Open(&error);
    if (!created_)
        return 1;
    const float front[3] = {-1.0f, 0.0f, 0.0f};
    const float top[3] = {0.0f, 1.0f, 0.0f};
    if (!device_.SetListener(0.01f, front, top, &error)) {
        DebugOut("Not able to create Direct 3D Sound Listener object");
        return 0;
    }
    for (int32_t slot = 0; slot < kEffectSlots; ++slot) {
        // A missing sfx_hit.wav just leaves slot 4 empty and the loop goes on; a missing
        // MsgSent.wav stops Init at slot 1, with the later slots not loaded.
        if (!LoadWave(kSlots[slot].file, slot) && kSlots[slot].required) {
            DebugOut(kSlots[slot].failure);
            return 0;
        }
    }
    return 1;
}

// Fills one slot and returns 1, or 0 on failure. An unresolved path fails without a trace line,
// and a failure before Create leaves the slot as it was.
int GameSound::LoadWave(const char* fileName, int32_t slot)
{
    if (!created_ || !fileName || !InSlotRange(slot))
        return 0;
    const std::string path = PathResolver::Resolve(fileName);
    if (path.empty())
        return 0;
    WaveData wave;
    std::string error;
    if (!WaveFile::Read(path, wave, &error)) {
        DebugOut(error.c_str());
        return 0;
    }
    const int code = effects_[slot].Create(wave, device_.Rolloff());
    if (code != 0) {
        ReportSoundError(code, kSourceFile, __LINE__);
        return 0;
    }
    return 1;
}

int GameSound::PlayEffect(int32_t slot, float px, float py, float pz, uint32_t flags)
{
    if (!created_ || !InSlotRange(slot))
        return 0;
    SoundBuffer3D& effect = effects_[slot];
    // An empty slot counts as success, so effects whose optional file is missing are simply
    // silent.
    if (!effect.IsCreated())
        return 1;
    bool playing = false;
    int code = effect.GetPlaying(playing);
    if (code != 0) {
        ReportSoundError(code, kSourceFile, __LINE__);
        return 0;
    }
    // An effect still sounding is neither restarted nor moved; ReplayEffect is the way to start it
    // over.
    if (playing)
        return 1;
    if ((code = effect.SetPosition(px, py, pz)) != 0) {
        ReportSoundError(code, kSourceFile, __LINE__);
        return 0;
    }
    // Only the lowest bit matters: flags 3 loops, flags 2 plays once.
    if ((code = effect.Play((flags & kPlayLooping) != 0)) != 0) {
        ReportSoundError(code, kSourceFile, __LINE__);
        return 0;
    }
    return 1;
}

int GameSound::ReplayEffect(int32_t slot, float px, float py, float pz, uint32_t flags)
{
    if (!created_ || !InSlotRange(slot) || !effects_[slot].IsCreated())
        return 0;
    // Without the stop, PlayEffect would find the effect playing and return early.
    effects_[slot].Stop();
    effects_[slot].Rewind();
    return PlayEffect(slot, px, py, pz, flags);
}

void GameSound::SetMusicVolume(int32_t)
{
    // The music thread clears current_ under this mutex before its output is destroyed, so the
    // pointer stays valid for the call.
    std::lock_guard<std::mutex> lock(outputMutex_);
    if (current_)
        current_->SetVolume(kFullVolume);
}

void GameSound::SetSongEndTarget(UiPoster* poster, std::function<void()> onSongEnded)
{
    // StartMusic hands copies to the new thread, so a change here reaches the next song, not the
    // one playing.
    poster_ = poster;
    onSongEnded_ = std::move(onSongEnded);
}

void GameSound::SetSongOutputFactory(std::function<std::unique_ptr<SongOutput>()> factory)
{
    outputFactory_ = std::move(factory);
}

int32_t GameSound::SongCounter() const
{
    return static_cast<int32_t>(songCounter_);
}

void GameSound::SignalStop()
{
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopSet_ = true;
    }
    stopSignal_.notify_all();
}

// True means stop, false means the time ran out. The flag keeps a signal that comes before the
// wait. Taking it clears it, so the player must act on the first true.
bool GameSound::WaitStop(int milliseconds)
{
    std::unique_lock<std::mutex> lock(stopMutex_);
    if (!stopSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return stopSet_; }))
        return false;
    stopSet_ = false; // resets itself, as the event it stands for
    return true;
}

void GameSound::JoinMusicThread()
{
    // A thread that has already finished is still joinable; the signal sent to it is then never
    // taken, and StartMusic clears it. Must not run on the music thread, which can't join itself.
    if (!musicThread_.joinable())
        return;
    SignalStop();
    musicThread_.join();
}

void GameSound::StartMusic()
{
    // The song playing now ends (and announces nothing) before the next thread starts.
    JoinMusicThread();
    {
        std::lock_guard<std::mutex> lock(stopMutex_);
        stopSet_ = false;
    }
    {
        std::lock_guard<std::mutex> lock(idleMutex_);
        // Set before the thread exists; set later, it could overwrite the thread's own false and
        // WaitMusicIdle would wait in vain.
        threadRunning_ = true;
    }
    musicThread_ = std::thread(&GameSound::MusicThreadProc, this, poster_, onSongEnded_);
}

void GameSound::StopMusic()
{
    SignalStop();
}

void GameSound::ShutdownMusic()
{
    // The thread holds its own copy of the poster pointer, so clearing the members alone would not
    // keep it from posting.
    JoinMusicThread();
    poster_ = nullptr;
    onSongEnded_ = nullptr;
}

bool GameSound::WaitMusicIdle(int milliseconds)
{
    std::unique_lock<std::mutex> lock(idleMutex_);
    return idleSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return !threadRunning_; });
}

void GameSound::MusicThreadProc(UiPoster* poster, std::function<void()> onSongEnded)
{
    std::vector<std::string> list;
    const int32_t n = MusicPlaylist::BuildMusicPlaylist(list);
    std::vector<SongEvent> song;
    std::string path;
    if (n == 0)
        MusicTrace("(none)", "FAIL no *.mid in sound\\");
    // Tries each song at most once. With three songs and the counter at 4, the order is list[1],
    // list[2], list[0]. An empty list skips the loop, so the modulo never divides by zero.
    for (int32_t attempt = 0; attempt < n && song.empty(); ++attempt) {
        path = list[songCounter_ % static_cast<uint32_t>(n)];
        ++songCounter_;
        std::vector<MidiEvent> events;
        std::string why;
        if (MidiSong::ParseMidiFile(path, events, &why))
            song = MidiSong::ToSongEvents(events);
        else
            MusicTrace(path, "FAIL parse/load mid: " + why);
    }
    bool ended = false;
    if (!song.empty()) {
        MusicTrace(path, "OK playing (midiOut)");
        std::unique_ptr<SongOutput> output = outputFactory_ ? outputFactory_() : std::make_unique<MidiPlayer>();
        std::string why;
        if (!output || !output->Open(&why)) {
            MusicTrace(path, "FAIL midiOutOpen (no MIDI synth?): " + why);
        } else {
            {
                std::lock_guard<std::mutex> lock(outputMutex_);
                output->SetVolume(kFullVolume);
                current_ = output.get();
            }
            const SongOutput::Result result = output->Play(song, [this](int ms) { return WaitStop(ms); }, &why);
            if (result == SongOutput::Result::Failed)
                MusicTrace(path, "FAIL midiOutOpen (no MIDI synth?): " + why);
            ended = result == SongOutput::Result::Ended;
            // Locals are destroyed in reverse order, so the mutex is released first and the output
            // goes after it, when current_ no longer points to it.
            std::lock_guard<std::mutex> lock(outputMutex_);
            current_ = nullptr;
        }
    }
    // Posted before the running flag drops, so whoever sees the music idle knows the announcement
    // is already queued. A stopped or failed song announces nothing.
    if (ended && poster && onSongEnded)
        poster->Post(onSongEnded);
    {
        std::lock_guard<std::mutex> lock(idleMutex_);
        threadRunning_ = false;
    }
    idleSignal_.notify_all();
}

}  // namespace kestrin
