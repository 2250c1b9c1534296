/*
 * Opens the default OpenAL device with one context and places the listener. Open must succeed
 * before SetListener, and the context it makes current is the one that later OpenAL calls in the
 * process act on. A failed Open closes whatever it had made, so the object is either fully open or
 * empty.
 */
#include "platform/audio/SoundDevice3D.h"

#include <AL/al.h>
#include <AL/alc.h>

namespace platform {

namespace {
ALCdevice* Device(void* p)
{
    return static_cast<ALCdevice*>(p);
}
ALCcontext* Context(void* p)
{
    return static_cast<ALCcontext*>(p);
}
} // namespace

SoundDevice3D::~SoundDevice3D()
{
    Close();
}

bool SoundDevice3D::Open(std::string* error)
{
    Close();
    device_ = alcOpenDevice(nullptr);
    if (!device_) {
        if (error)
            *error = "no sound device";
        return false;
    }
    context_ = alcCreateContext(Device(device_), nullptr);
    // A context may be created and still fail to become current; Close handles both cases.
    if (!context_ || !alcMakeContextCurrent(Context(context_))) {
        if (error)
            *error = "no sound context";
        Close();
        return false;
    }
    alGetError();
    return true;
}

void SoundDevice3D::Close()
{
    if (context_) {
        // A current context must be released before it is destroyed, but one made current
        // elsewhere is left alone. The device closes last, as it cannot close while it has
        // contexts.
        if (alcGetCurrentContext() == Context(context_))
            alcMakeContextCurrent(nullptr);
        alcDestroyContext(Context(context_));
        context_ = nullptr;
    }
    if (device_) {
        alcCloseDevice(Device(device_));
        device_ = nullptr;
    }
}

bool SoundDevice3D::SetListener(float rolloff, const float front[3], const float top[3], std::string* error)
{
    if (!context_) {
        if (error)
            *error = "no sound device";
        return false;
    }
    // OpenAL takes both vectors in one array, the facing direction first and then up.
    const ALfloat orientation[6] = {front[0], front[1], front[2], top[0], top[1], top[2]};
    alListener3f(AL_POSITION, 0.0f, 0.0f, 0.0f);
    alListenerfv(AL_ORIENTATION, orientation);
    const ALenum code = alGetError();
    if (code != AL_NO_ERROR) {
        if (error)
            *error = ErrorName(code);
        return false;
    }
    // Kept only once the listener was accepted, so a failure leaves the previous factor.
    rolloff_ = rolloff;
    return true;
}

const char* SoundDevice3D::ErrorName(int code)
{
    switch (code) {
    case AL_INVALID_NAME:
        return "AL_INVALID_NAME";
    case AL_INVALID_ENUM:
        return "AL_INVALID_ENUM";
    case AL_INVALID_VALUE:
        return "AL_INVALID_VALUE";
    case AL_INVALID_OPERATION:
        return "AL_INVALID_OPERATION";
    case AL_OUT_OF_MEMORY:
        return "AL_OUT_OF_MEMORY";
    default:
        return "Unknown Error";
    }
}

}  // namespace platform
