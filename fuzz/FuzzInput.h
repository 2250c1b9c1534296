#pragma once
// Takes a harness's input apart: small numbers from its front, the rest as
// text or as pieces cut at a separator byte.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Left() const { return size_ - pos_; }

    // The next bytes as a little-endian number; zeros once the input is used up.
    template <class T>
    T Take()
    {
        T v{};
        std::size_t n = std::min(sizeof(T), Left());
        std::memcpy(&v, data_ + pos_, n);
        pos_ += n;
        return v;
    }

    // Up to n bytes.
    std::string TakeBytes(std::size_t n)
    {
        n = std::min(n, Left());
        std::string s(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return s;
    }

    // Bytes up to the separator (dropped) or the end.
    std::string TakeUntil(char separator)
    {
        const auto* at = static_cast<const uint8_t*>(std::memchr(data_ + pos_, separator, Left()));
        std::size_t n = at ? static_cast<std::size_t>(at - (data_ + pos_)) : Left();
        std::string s = TakeBytes(n);
        if (at)
            ++pos_;
        return s;
    }

    std::string Rest() { return TakeBytes(Left()); }

    // The rest cut at every separator.
    std::vector<std::string> Pieces(char separator)
    {
        std::vector<std::string> out;
        while (Left() > 0)
            out.push_back(TakeUntil(separator));
        return out;
    }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};
