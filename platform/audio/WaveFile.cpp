/*
 * Loads a mono or stereo WAV file of several sample formats into interleaved 16-bit samples. Read
 * first rejects files by size, container, channel count, rate and frame count, then compares the
 * data length stated in the header with the bytes libsndfile can deliver, and only then decodes.
 * Each refusal goes through Fail, which fills the optional error text and returns false, and
 * leaves the output in its default, empty state.
 */
#include "platform/audio/WaveFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>

namespace platform {

namespace {

bool Fail(std::string* error, std::string text)
{
    if (error)
        *error = std::move(text);
    return false;
}

// Bytes of one sample in the file, for the data length the header declares.
int StoredSampleBytes(int format)
{
    // Zero means a format without a fixed whole number of bytes per sample listed here; Read
    // refuses such files, because it could not work out how many data bytes are present.
    switch (format & SF_FORMAT_SUBMASK) {
    case SF_FORMAT_PCM_S8:
    case SF_FORMAT_PCM_U8:
    case SF_FORMAT_ULAW:
    case SF_FORMAT_ALAW:
        return 1;
    case SF_FORMAT_PCM_16:
        return 2;
    case SF_FORMAT_PCM_24:
        return 3;
    case SF_FORMAT_PCM_32:
    case SF_FORMAT_FLOAT:
        return 4;
    case SF_FORMAT_DOUBLE:
        return 8;
    default:
        return 0;
    }
}

// The length of the "data" chunk as the file states it, not as libsndfile clamps it.
bool DeclaredDataLength(SNDFILE* file, uint64_t& length)
{
    SF_CHUNK_INFO wanted;
    std::memset(&wanted, 0, sizeof wanted);
    std::memcpy(wanted.id, "data", 4);
    wanted.id_size = 4;
    // The iterator belongs to the open SNDFILE, so it is not freed here.
    SF_CHUNK_ITERATOR* it = sf_get_chunk_iterator(file, &wanted);
    if (!it)
        return false;
    SF_CHUNK_INFO got;
    std::memset(&got, 0, sizeof got);
    if (sf_get_chunk_size(it, &got) != SF_ERR_NO_ERROR)
        return false;
    length = got.datalen;
    return true;
}

} // namespace

bool WaveFile::Read(const std::string& path, WaveData& out, std::string* error)
{
    out = WaveData{};
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    if (ec)
        return Fail(error, "cannot open " + path);
    if (size < static_cast<uintmax_t>(kHeaderSize))
        return Fail(error, "shorter than a WAV header: " + path);

    SF_INFO info;
    std::memset(&info, 0, sizeof info);
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(sf_open(path.c_str(), SFM_READ, &info), sf_close);
    // No handle exists after a failed open, so the reason is fetched with a null handle.
    if (!file)
        return Fail(error, std::string("not a readable WAV: ") + sf_strerror(nullptr));
    // libsndfile also opens other containers, such as AIFF or FLAC, so a successful open does not
    // yet prove a WAV.
    const int major = info.format & SF_FORMAT_TYPEMASK;
    if (major != SF_FORMAT_WAV && major != SF_FORMAT_WAVEX)
        return Fail(error, "not a WAV file: " + path);
    if (info.channels < 1 || info.channels > 2)
        return Fail(error, "unsupported channel count " + std::to_string(info.channels));
    if (info.samplerate <= 0)
        return Fail(error, "no sample rate");
    if (info.frames <= 0)
        return Fail(error, "no samples: " + path);
    const int sampleBytes = StoredSampleBytes(info.format);
    uint64_t declared = 0;
    if (sampleBytes == 0 || !DeclaredDataLength(file.get(), declared))
        return Fail(error, "unsupported sample format in " + path);
    // With 2205 mono 16-bit frames present is 4410; a header that declares 8822 is refused, while
    // one that declares less passes.
    const uint64_t present = static_cast<uint64_t>(info.frames) * info.channels * sampleBytes;
    if (declared > present)
        return Fail(error, "data shorter than its header says (" + std::to_string(present) + " of " +
                               std::to_string(declared) + " bytes): " + path);

    out.channels = info.channels;
    out.sampleRate = info.samplerate;
    out.bitsPerSample = 16;
    out.blockAlign = 2 * info.channels;
    // Read as floats: libsndfile's own float-to-short step loses float files.
    std::vector<float> values(static_cast<std::size_t>(info.frames) * info.channels);
    const sf_count_t got = sf_readf_float(file.get(), values.data(), info.frames);
    if (got != info.frames) {
        out = WaveData{};
        return Fail(error, "short read of the samples: " + path);
    }
    out.samples.resize(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        // Clamping first keeps float files that exceed full scale inside int16_t. The result spans
        // -32767 to 32767; an 8-bit 255 reads as 127/128 and becomes 32511.
        const float v = std::clamp(values[i], -1.0f, 1.0f) * 32767.0f;
        out.samples[i] = static_cast<int16_t>(std::lround(v));
    }
    return true;
}

}  // namespace platform
