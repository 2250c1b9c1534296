/*
 * Loads a whole resource into memory, from a loose file or else from a data.pk member, and then
 * serves reads from that copy. Opening fills the buffer and size only when everything has
 * succeeded, so a failed open leaves an empty resource. Binary reads and the text calls move one
 * shared position, which stays between 0 and the size. The text calls build on ReadToken: a lookup
 * searches forward for a key and then takes the token after it as the value.
 */
#include "kestrin/view/ResourceFile.h"

#include "platform/text/DecimalText.h"

#include "kestrin/view/DebugTrace.h"
#include "kestrin/view/EngineState.h"
#include "kestrin/view/LzwDecoder.h"
#include "kestrin/view/PackEntry.h"
#include "kestrin/view/PackIndex.h"
#include "platform/fs/PathResolver.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <strings.h>

namespace kestrin {
using namespace ::platform;

namespace {

// Because '=' and ',' count like blanks, "size = 640,480" reads as the three tokens size, 640 and
// 480.
bool IsSeparator(uint8_t c)
{
    return c == 9 || c == 10 || c == 13 || c == 32 || c == ',' || c == '=';
}

// Copy of a member name for comparison: at most 1023 bytes, '/' turned into '\'.
void NormaliseName(char (&out)[1024], const char* name)
{
    // The limit leaves room for the terminator and keeps the scan inside an index name's 1024
    // bytes.
    std::size_t n = strnlen(name, sizeof out - 1);
    std::memcpy(out, name, n);
    out[n] = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (out[i] == '/')
            out[i] = '\\';
}

} // namespace

ResourceFile::~ResourceFile() = default;

void ResourceFile::Free()
{
    data_.reset();
    position_ = 0;
    size_ = 0;
}

// A loose file wins over a member of the same name. The previous contents are dropped first, even
// when the new open fails.
bool ResourceFile::Open(const char* path)
{
    Free();
    if (!path)
        return false;
    return OpenLoose(path) || OpenMember(path);
}

bool ResourceFile::OpenLoose(const char* path)
{
    std::string real = PathResolver::Resolve(path);
    if (real.empty())
        return false;
    std::FILE* f = std::fopen(real.c_str(), "rb");
    if (!f)
        return false;
    // Stays -1 when the seek fails, which the range test below turns into a refusal.
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    if (length < 0 || length > std::numeric_limits<int32_t>::max() || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    // An empty loose file opens with size 0 and a one-byte buffer, while an empty member is
    // refused in OpenMember.
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[length > 0 ? length : 1]);
    bool ok = data && std::fread(data.get(), 1, static_cast<std::size_t>(length), f) == static_cast<std::size_t>(length);
    std::fclose(f);
    if (!ok)
        return false;
    data_ = std::move(data);
    size_ = static_cast<int32_t>(length);
    return true;
}

bool ResourceFile::OpenMember(const char* path)
{
    std::FILE* pack = OpenPackFile();
    if (!pack)
        return false;
    char wanted[1024];
    NormaliseName(wanted, path);
    const PackEntry* member = nullptr;
    // Both names go through the same normalising and compare without case; with duplicates the
    // first record in the index wins.
    for (const PackEntry* e : theEngine.packIndex) {
        char name[1024];
        NormaliseName(name, e->name);
        if (::strcasecmp(name, wanted) == 0) {
            member = e;
            break;
        }
    }
    if (!member || member->unpackedLength <= 0 || member->storedLength <= 0 || member->offset < 0)
        return false;
    // Added in 64 bits, since two large int32_t values would overflow and could seem to fit in the
    // file.
    if (static_cast<int64_t>(member->offset) + member->storedLength > PackFileSize())
        return false;
    // The index's lengths are only claims: nothing is allocated for more than the stored
    // bytes can really give, so a damaged or hostile entry costs nothing.
    const bool packed = member->compressed != 0 && member->storedLength != member->unpackedLength;
    // With 8 stored bytes a packed member may claim at most 6 bytes and a plain one at most 8.
    // Equal lengths mean a plain read even when compressed is set.
    const int64_t most = packed ? LzwDecoder::MaxOutput(member->storedLength) : member->storedLength;
    if (member->unpackedLength > most) {
        DebugTrace("data.pk member %s claims %d bytes", member->name, member->unpackedLength);
        return false;
    }
    // The handle is shared, so its position is whatever the last user left.
    if (std::fseek(pack, member->offset, SEEK_SET) != 0)
        return false;
    std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[member->unpackedLength]);
    if (!data)
        return false;
    int32_t size = member->unpackedLength;
    if (packed) {
        std::unique_ptr<uint8_t[]> stored(new (std::nothrow) uint8_t[member->storedLength]);
        if (!stored)
            return false;
        if (std::fread(stored.get(), 1, member->storedLength, pack) != static_cast<std::size_t>(member->storedLength))
            return false;
        // Decode puts the real length in size, which may be below the claim but never above it.
        if (!GetLzwDecoder().Decode(stored.get(), member->storedLength, data.get(), member->unpackedLength, &size))
            return false;
        if (size < member->unpackedLength) {
            // A stream shorter than its claim keeps only what it decoded to.
            std::unique_ptr<uint8_t[]> exact(new (std::nothrow) uint8_t[size > 0 ? size : 1]);
            if (!exact)
                return false;
            std::memcpy(exact.get(), data.get(), static_cast<std::size_t>(size));
            data = std::move(exact);
        }
    } else if (std::fread(data.get(), 1, static_cast<std::size_t>(size), pack) != static_cast<std::size_t>(size)) {
        return false;
    }
    data_ = std::move(data);
    size_ = size;
    return true;
}

// Near the end this gives fewer bytes than asked for, and 0 once nothing is left, so callers must
// compare the result with count.
int32_t ResourceFile::Read(void* destination, int32_t count)
{
    if (!destination || count <= 0 || position_ >= size_)
        return 0;
    int32_t n = std::min(count, size_ - position_);
    std::memcpy(destination, data_.get() + position_, static_cast<std::size_t>(n));
    position_ += n;
    return n;
}

// Origin 1 counts from the current position, every other value from the start. The result is the
// size, not the new position. With size 100 and position 90, Seek(20, 1) aims at 110 and stops at
// 100.
int32_t ResourceFile::Seek(int32_t offset, int origin)
{
    int64_t target = origin == 1 ? static_cast<int64_t>(position_) + offset : offset;
    // Kept inside the data so that no read starts before or beyond it.
    position_ = static_cast<int32_t>(std::clamp<int64_t>(target, 0, size_));
    return size_;
}

// The end gives 0, just as a zero byte in the data does.
uint8_t ResourceFile::GetChar()
{
    if (position_ >= size_)
        return 0;
    return data_[position_++];
}

// Returns the stored length, or -1 when the token ran to the end of the data; the buffer then
// still holds that last token. Quotes are dropped and keep separators inside the text: name="Old
// Man",3 gives name, then Old Man with length 7, then 3 with -1 if nothing follows.
int32_t ResourceFile::ReadToken(char* buffer, int32_t bufferSize)
{
    if (!buffer || bufferSize < 2)
        return -1;
    int32_t stored = 0;
    // Bytes that do not fit are consumed but dropped, so a long token is cut and the next call
    // starts after it.
    auto keep = [&](uint8_t c) {
        if (stored < bufferSize - 1)
            buffer[stored++] = static_cast<char>(c);
    };
    while (position_ < size_ && IsSeparator(data_[position_]))
        ++position_;
    bool endedBySeparatorOrQuote = false;
    while (position_ < size_) {
        uint8_t c = data_[position_++];
        if (IsSeparator(c)) {
            endedBySeparatorOrQuote = true;
            break;
        }
        if (c != '"') {
            keep(c);
            continue;
        }
        // A quote may also open in the middle of a token, so ab"c d" gives abc d. The token ends
        // at the closing quote.
        while (position_ < size_ && data_[position_] != '"')
            keep(data_[position_++]);
        if (position_ < size_) {
            ++position_;
            // A closing quote that is the last byte still counts as reaching the end.
            endedBySeparatorOrQuote = position_ < size_;
        }
        break;
    }
    buffer[stored] = 0;
    return endedBySeparatorOrQuote ? stored : -1;
}

// Searches from the current position without rewinding and stops just after the match, so the next
// token is the value. Gives 0 when found, 1 when the key is the last token and -1 when absent.
// Values are compared too, so a value equal to the key also matches.
int32_t ResourceFile::FindKey(const char* key)
{
    char token[256];
    for (;;) {
        int32_t r = ReadToken(token, sizeof token);
        if (key && key[0] && ::strcasecmp(token, key) == 0)
            return r < 0 ? 1 : 0;
        if (r < 0)
            return -1;
    }
}

int32_t ResourceFile::ReadInt()
{
    char token[256];
    // The result can be ignored: the buffer is terminated even on -1, which is normal for the last
    // value in the data.
    ReadToken(token, sizeof token);
    return DecimalText::ToInt32(token);
}

int32_t ResourceFile::GetInt(const char* key)
{
    // A missing key leaves the position at the end, so ReadInt converts an empty token and later
    // lookups find nothing until a Seek. Keys must be asked for in the order of the data.
    FindKey(key);
    return ReadInt();
}

int32_t ResourceFile::GetString(const char* key, char* buffer, int32_t bufferSize)
{
    // A missing key gives an empty string, and the result is 0 either way, so callers can't tell
    // the two apart by it.
    FindKey(key);
    ReadToken(buffer, bufferSize);
    return 0;
}

}  // namespace kestrin
