/*
 * Converts between GBK, UTF-8 and UTF-16 through one iconv loop, and cuts, copies and searches
 * text without splitting characters. The public conversions differ in their encoding names,
 * replacement bytes and the Source that tells BadUnit how far to step over bad input. GBK text is
 * walked forwards with CharLength, because a trail byte can look like a lead byte or ASCII; UTF-8
 * continuation bytes are recognisable alone, so Utf8CutLength can step backwards.
 */
#include "platform/text/TextCodec.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

enum class Source { Gbk, Utf8, Utf16 };

// Bytes of the one character at p that could not be converted, so that a
// character becomes one replacement whatever its length.
std::size_t BadUnit(Source src, const unsigned char* p, std::size_t left)
{
    std::size_t n = 1;
    if (src == Source::Utf8) {
        if (p[0] >= 0xF0 && p[0] <= 0xF4) n = 4;
        else if (p[0] >= 0xE0) n = 3;
        else if (p[0] >= 0xC2 && p[0] < 0xE0) n = 2;
        // The unit ends before the first byte that is missing or no continuation, so that byte is
        // decoded afresh: E6 B1 41 gives 2 and keeps the 'A'.
        for (std::size_t i = 1; i < n; ++i)
            if (i >= left || (p[i] & 0xC0) != 0x80)
                return i;
    } else if (src == Source::Utf16) {
        n = 2;
        // In UTF-16LE the high byte comes second, so p[1] and p[3] reveal a surrogate pair, which
        // is skipped as one character.
        if (left >= 4 && (p[1] & 0xFC) == 0xD8 && (p[3] & 0xFC) == 0xDC)
            n = 4;
    }
    // Never more than left, or the caller's unsigned count would wrap on a truncated tail.
    return n < left ? n : left;
}

// Converts with iconv, replacing each undecodable character with
// `replacement` (already in the target encoding).
std::string Convert(const char* to, const char* from, const char* in, std::size_t inLen,
                    std::string_view replacement, Source source)
{
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return out;
    out.reserve(inLen * 2 + 8);
    char buf[4096];
    char* src = const_cast<char*>(in);
    std::size_t left = inLen;
    while (left > 0) {
        char* dst = buf;
        std::size_t room = sizeof buf;
        std::size_t r = iconv(cd, &src, &left, &dst, &room);
        out.append(buf, dst - buf);
        if (r == static_cast<std::size_t>(-1)) {
            // The buffer is full, but src and left have already moved past the converted input, so
            // the next round resumes there.
            if (errno == E2BIG)
                continue;
            // EILSEQ or EINVAL (truncated tail): replace one unit and go on.
            out.append(replacement);
            std::size_t step = BadUnit(source, reinterpret_cast<const unsigned char*>(src), left);
            src += step;
            left -= step;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    char* dst = buf;
    std::size_t room = sizeof buf;
    iconv(cd, nullptr, nullptr, &dst, &room);
    out.append(buf, dst - buf);
    iconv_close(cd);
    return out;
}

} // namespace

std::string TextCodec::GbkToUtf8(std::string_view gbk)
{
    return Convert("UTF-8", "GBK", gbk.data(), gbk.size(), "\xEF\xBF\xBD", Source::Gbk);
}

std::string TextCodec::Utf8ToGbk(std::string_view utf8)
{
    return Convert("GBK", "UTF-8", utf8.data(), utf8.size(), "?", Source::Utf8);
}

std::u16string TextCodec::GbkToUtf16(std::string_view gbk)
{
    // These two bytes are in host order, which matches UTF-16LE on a little-endian machine; the
    // memcpy below relies on the same.
    const char16_t repl = 0xFFFD;
    std::string raw = Convert("UTF-16LE", "GBK", gbk.data(), gbk.size(),
                              std::string_view(reinterpret_cast<const char*>(&repl), 2), Source::Gbk);
    std::u16string out(raw.size() / 2, u'\0');
    std::memcpy(out.data(), raw.data(), out.size() * 2);
    return out;
}

std::string TextCodec::Utf16ToGbk(std::u16string_view utf16)
{
    return Convert("GBK", "UTF-16LE", reinterpret_cast<const char*>(utf16.data()),
                   utf16.size() * 2, "?", Source::Utf16);
}

std::size_t TextCodec::CutLength(const char* text, std::size_t len, std::size_t maxBytes)
{
    if (len <= maxBytes)
        return len;
    std::size_t i = 0;
    // CharLength sees the whole text, not just maxBytes of it, so a pair straddling the limit
    // still measures 2 and is left out.
    while (i < maxBytes) {
        const std::size_t w = CharLength(std::string_view(text, len), i);
        if (i + w > maxBytes)
            break;
        i += w;
    }
    return i;
}

std::string TextCodec::Cut(std::string_view text, std::size_t maxBytes)
{
    return std::string(text.substr(0, CutLength(text.data(), text.size(), maxBytes)));
}

std::size_t TextCodec::Utf8CutLength(std::string_view utf8, std::size_t maxBytes)
{
    if (utf8.size() <= maxBytes)
        return utf8.size();
    // utf8[n] is the first byte left out, and it exists because the text is longer than maxBytes.
    // While it is a continuation byte, the cut would split a character.
    std::size_t n = maxBytes;
    while (n > 0 && (static_cast<unsigned char>(utf8[n]) & 0xC0) == 0x80)
        --n;
    return n;
}

void TextCodec::CopyField(char* dst, std::size_t size, std::string_view src)
{
    if (!dst || size == 0)
        return;
    std::size_t n = CutLength(src.data(), src.size(), size - 1);
    if (n > 0)
        std::memcpy(dst, src.data(), n);
    dst[n] = '\0';
}

std::size_t TextCodec::FindAscii(std::string_view text, char c, std::size_t from)
{
    // from must be the start of a character; beginning on a trail byte could shift the pairing of
    // what follows.
    for (std::size_t i = from; i < text.size(); i += CharLength(text, i))
        if (text[i] == c)
            return i;
    return std::string_view::npos;
}

}  // namespace platform
