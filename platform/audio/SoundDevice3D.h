#pragma once
#include <string>

namespace platform {

// The 3D sound output (OpenAL Soft on the default device) with its listener.
// One per process: OpenAL keeps one current context.
class SoundDevice3D {
public:
    SoundDevice3D() = default;
    ~SoundDevice3D();
    SoundDevice3D(const SoundDevice3D&) = delete;
    SoundDevice3D& operator=(const SoundDevice3D&) = delete;

    bool Open(std::string* error);
    void Close();
    bool IsOpen() const { return context_ != nullptr; }

    // Listener at the origin facing `front`, with `top` up. The rolloff factor is
    // the listener's; OpenAL keeps it per source, so buffers made later take it.
    bool SetListener(float rolloff, const float front[3], const float top[3], std::string* error);
    float Rolloff() const { return rolloff_; }

    // The OpenAL error name of a code ("AL_INVALID_VALUE"), or "Unknown Error".
    static const char* ErrorName(int code);

private:
    void* device_ = nullptr;  // ALCdevice
    void* context_ = nullptr; // ALCcontext
    float rolloff_ = 1.0f;
};

}  // namespace platform
