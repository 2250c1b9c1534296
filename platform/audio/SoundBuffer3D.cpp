/*
 * Holds one sound effect as an OpenAL buffer with a source that plays it. Create uploads the
 * samples and attaches them; the playback calls then act on the source, and without one they
 * return AL_INVALID_NAME. OpenAL keeps an error until it is read, so each step reads it, and
 * leftovers are cleared before new work.
 */
#include "platform/audio/SoundBuffer3D.h"

#include "platform/audio/WaveFile.h"

#include <AL/al.h>

namespace platform {

SoundBuffer3D::~SoundBuffer3D()
{
    Release();
}

void SoundBuffer3D::Release()
{
    // The source goes first, since OpenAL refuses to delete a buffer that a source still uses.
    if (source_) {
        alSourceStop(source_);
        alDeleteSources(1, &source_);
        source_ = 0;
    }
    if (buffer_) {
        alDeleteBuffers(1, &buffer_);
        buffer_ = 0;
    }
    alGetError();
}

int SoundBuffer3D::Create(const WaveData& wave, float rolloff)
{
    Release();
    if (wave.samples.empty() || wave.channels < 1 || wave.channels > 2 || wave.sampleRate <= 0)
        return AL_INVALID_VALUE;
    // Clears any older error, which would otherwise be taken for a failure of the next call.
    alGetError();
    alGenBuffers(1, &buffer_);
    ALenum code = alGetError();
    if (code != AL_NO_ERROR) {
        buffer_ = 0;
        return code;
    }
    // Stereo effects play as they are; only mono ones are placed in space.
    const ALenum format = wave.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
    // The size is in bytes: 1000 samples make 2000.
    alBufferData(buffer_, format, wave.samples.data(), static_cast<ALsizei>(wave.samples.size() * sizeof(int16_t)),
                 wave.sampleRate);
    code = alGetError();
    if (code == AL_NO_ERROR) {
        alGenSources(1, &source_);
        code = alGetError();
        if (code != AL_NO_ERROR)
            source_ = 0;
    }
    if (code == AL_NO_ERROR) {
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(buffer_));
        alSourcef(source_, AL_ROLLOFF_FACTOR, rolloff);
        code = alGetError();
    }
    // A failure leaves no half-made effect. The code was read earlier, because Release clears the
    // error state.
    if (code != AL_NO_ERROR)
        Release();
    return code;
}

int SoundBuffer3D::GetPlaying(bool& playing) const
{
    playing = false;
    if (!source_)
        return AL_INVALID_NAME;
    ALint state = AL_STOPPED;
    alGetSourcei(source_, AL_SOURCE_STATE, &state);
    playing = state == AL_PLAYING;
    return alGetError();
}

int SoundBuffer3D::GetSampleOffset(int32_t& offset) const
{
    offset = 0;
    if (!source_)
        return AL_INVALID_NAME;
    ALint value = 0;
    alGetSourcei(source_, AL_SAMPLE_OFFSET, &value);
    offset = value;
    return alGetError();
}

int SoundBuffer3D::SetPosition(float x, float y, float z)
{
    if (!source_)
        return AL_INVALID_NAME;
    alSource3f(source_, AL_POSITION, x, y, z);
    return alGetError();
}

int SoundBuffer3D::Play(bool loop)
{
    if (!source_)
        return AL_INVALID_NAME;
    // Set on every play, so an earlier looping play does not carry over.
    alSourcei(source_, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourcePlay(source_);
    return alGetError();
}

int SoundBuffer3D::Stop()
{
    if (!source_)
        return AL_INVALID_NAME;
    alSourceStop(source_);
    return alGetError();
}

int SoundBuffer3D::Rewind()
{
    if (!source_)
        return AL_INVALID_NAME;
    alSourceRewind(source_);
    return alGetError();
}

}  // namespace platform
