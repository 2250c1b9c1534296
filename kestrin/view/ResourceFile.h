#pragma once
#include <cstdint>
#include <memory>

namespace kestrin {

// A whole game-data file in memory: a loose file under the program folder or a
// member of data.pk; read as bytes or as key/value text tokens.
class ResourceFile {
public:
    ResourceFile() = default;
    virtual ~ResourceFile();
    ResourceFile(const ResourceFile&) = delete;
    ResourceFile& operator=(const ResourceFile&) = delete;

    // path is relative to the program folder, '\' or '/' separated, GBK.
    bool Open(const char* path);
    void Free();

    int32_t GetSize() const { return size_; }
    const uint8_t* Data() const { return data_.get(); }
    int32_t Read(void* destination, int32_t count);
    // origin 0: from the start, 1: from the position; returns the size.
    int32_t Seek(int32_t offset, int origin);
    bool AtEnd() const { return position_ >= size_; }
    uint8_t GetChar();

    int32_t ReadToken(char* buffer, int32_t bufferSize);
    // 0 found with data following, 1 found as the last bytes, -1 not found.
    int32_t FindKey(const char* key);
    int32_t ReadInt();
    int32_t GetInt(const char* key);
    int32_t GetString(const char* key, char* buffer, int32_t bufferSize);

private:
    bool OpenLoose(const char* path);
    bool OpenMember(const char* path);

    int32_t position_ = 0;
    int32_t size_ = 0;
    std::unique_ptr<uint8_t[]> data_;
};

}  // namespace kestrin
