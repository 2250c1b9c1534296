/*
 * Finds and edits keys in profile text held in memory as one string. Reads and writes share
 * Locate, which walks the lines once and reports both the key's value and where a new key would
 * go. A write loads the whole file, changes one stretch of the string and hands it to ReplaceFile,
 * which writes a temporary file and renames it over the target. Because the edit works on byte
 * offsets into the loaded content, Locate has to run on exactly the string that is then changed.
 */
#include "platform/profile/PrivateProfile.h"

#include "platform/profile/AsciiFold.h"
#include "platform/text/TextCodec.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s)
{
    while (!s.empty() && IsBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string_view Unquote(std::string_view v)
{
    // The size check keeps a lone quote from matching itself as both ends of a pair.
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        return v.substr(1, v.size() - 2);
    return v;
}

struct Line {
    std::size_t begin = 0, end = 0, next = 0; // end excludes the line break
};

// Offsets count from the start of content. For "a\r\nb" the first line has begin 0, end 1 and next
// 3; the second has begin 3 and end and next 4.
bool NextLine(std::string_view content, std::size_t from, Line& line)
{
    if (from >= content.size())
        return false;
    std::size_t nl = content.find('\n', from);
    line.begin = from;
    line.next = nl == std::string_view::npos ? content.size() : nl + 1;
    line.end = nl == std::string_view::npos ? content.size() : nl;
    if (line.end > line.begin && content[line.end - 1] == '\r')
        --line.end;
    return true;
}

// A last line ended by a lone CR has no line feed either.
bool EndsWithLineFeed(std::string_view content, const Line& line)
{
    return line.next > line.begin && content[line.next - 1] == '\n';
}

// Name of a "[name]" header, or nullopt for any other line.
std::optional<std::string_view> SectionName(std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text.front() != '[')
        return std::nullopt;
    text.remove_prefix(1);
    // Searched by character, since ']' may also be the trail byte of a double-byte character.
    // Without a closing bracket the rest of the line is the name.
    std::size_t close = TextCodec::FindAscii(text, ']');
    return Trim(close == std::string_view::npos ? text : text.substr(0, close));
}

struct KeyLine {
    std::string_view name, value;
};

std::optional<KeyLine> ParseKey(std::string_view text)
{
    text = Trim(text);
    if (text.empty() || text.front() == ';')
        return std::nullopt;
    // A plain byte search will do here: '=' is 0x3D, below the GBK trail bytes, which start at
    // 0x40.
    std::size_t eq = text.find('=');
    // The key exists with an empty value, so a reader gets the empty string and not its default.
    if (eq == std::string_view::npos)
        return KeyLine{text, {}};
    return KeyLine{Trim(text.substr(0, eq)), Unquote(Trim(text.substr(eq + 1)))};
}

struct Place {
    bool sectionFound = false;
    std::optional<Line> key;   // the line holding the key
    std::size_t insertAt = 0;  // after the last non-empty line of the first matching section
    bool insertNeedsBreak = false;
    std::optional<std::string> value;
};

// Sections may repeat. The key is looked for in each one that matches and the first hit wins, but
// the insert position comes from the first matching section alone.
Place Locate(std::string_view content, std::string_view section, std::string_view key)
{
    Place place;
    bool inSection = false, inFirst = false;
    Line line;
    for (std::size_t pos = 0; NextLine(content, pos, line); pos = line.next) {
        std::string_view text = content.substr(line.begin, line.end - line.begin);
        if (auto name = SectionName(text)) {
            inSection = AsciiFold::Equal(*name, section);
            inFirst = inSection && !place.sectionFound;
            if (inFirst) {
                place.sectionFound = true;
                // The header itself is the fallback position, for a section that has no lines yet.
                place.insertAt = line.next;
                place.insertNeedsBreak = !EndsWithLineFeed(content, line);
            }
            continue;
        }
        if (!inSection)
            continue;
        // Blank lines do not move the position, so a new key lands before the gap that separates
        // two sections. Comment lines do move it.
        if (inFirst && !Trim(text).empty()) {
            place.insertAt = line.next;
            place.insertNeedsBreak = !EndsWithLineFeed(content, line);
        }
        auto k = ParseKey(text);
        if (k && AsciiFold::Equal(k->name, key)) {
            place.key = line;
            place.value = std::string(k->value);
            return place;
        }
    }
    return place;
}

// False only on a fault other than a missing file.
bool ReadFile(const std::string& path, std::string& out, bool& exists)
{
    exists = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // A missing file counts as success with exists false, so a write can start from nothing. Any
    // other fault must stop the write, or the new file would lose the old content.
    if (fd < 0)
        return errno == ENOENT;
    exists = true;
    char buf[8192];
    bool ok = true;
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            ok = false;
        if (n <= 0)
            break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

bool HasLineBreak(std::string_view s)
{
    // The length is given because the set contains a zero byte, at which a plain literal would
    // end.
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool WriteAll(int fd, const std::string& data)
{
    std::size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Write through a symbolic link to the file it names.
std::string Target(const std::string& path)
{
    char* real = ::realpath(path.c_str(), nullptr);
    // realpath also fails for a file that does not exist yet; the path is then used as given.
    if (!real)
        return path;
    std::string out(real);
    std::free(real);
    return out;
}

bool ReplaceFile(const std::string& path, const std::string& data)
{
    std::string target = Target(path);
    std::size_t slash = target.rfind('/');
    // The temporary file must share the target's folder, because rename cannot cross file systems.
    // "a/b.ini" gives "a/.profile.XXXXXX", and a bare "b.ini" gives "./.profile.XXXXXX".
    std::string dir = slash == std::string::npos ? "." : target.substr(0, slash + 1);
    std::string tmpl = dir + (slash == std::string::npos ? "/" : "") + ".profile.XXXXXX";
    int fd = ::mkstemp(tmpl.data());
    if (fd < 0)
        return false;
    // The data is flushed before the rename, so that after a crash the name does not point to a
    // file whose content never reached the disk.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, data) && ::fsync(fd) == 0;
    // close comes first in the expression so that it runs even after an earlier failure.
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(tmpl.c_str(), target.c_str()) == 0)
        return true;
    ::unlink(tmpl.c_str());
    return false;
}

} // namespace

std::optional<std::string> PrivateProfile::Lookup(std::string_view content, std::string_view section,
                                                  std::string_view key)
{
    return Locate(content, Trim(section), Trim(key)).value;
}

std::string PrivateProfile::GetString(std::string_view section, std::string_view key,
                                      std::string_view def, std::size_t bufferSize,
                                      const std::string& path)
{
    // The size counts a terminating zero, so 5 keeps four bytes; size 0 is handled apart because
    // the subtraction would wrap around.
    std::size_t keep = bufferSize == 0 ? 0 : bufferSize - 1;
    std::string content;
    bool exists = false;
    std::optional<std::string> value;
    if (ReadFile(path, content, exists) && exists)
        value = Lookup(content, section, key);
    // The default is cut to the same limit as a value from the file.
    return TextCodec::Cut(value ? std::string_view(*value) : def, keep);
}

int32_t PrivateProfile::GetInt(std::string_view section, std::string_view key, int32_t def,
                               const std::string& path)
{
    std::string content;
    bool exists = false;
    if (!ReadFile(path, content, exists) || !exists)
        return def;
    std::optional<std::string> value = Lookup(content, section, key);
    if (!value)
        return def;
    std::string_view v = *value;
    bool negative = !v.empty() && v.front() == '-';
    if (!v.empty() && (v.front() == '-' || v.front() == '+'))
        v.remove_prefix(1);
    int64_t n = 0;
    for (char c : v) {
        if (c < '0' || c > '9')
            break;
        // Cannot overflow: n is at most INT32_MAX before this step, and ten times that plus 9 fits
        // easily in 64 bits.
        n = n * 10 + (c - '0');
        if (n > INT32_MAX)
            return negative ? 0 : INT32_MAX;
    }
    return negative ? 0 : static_cast<int32_t>(n);
}

bool PrivateProfile::CanHold(std::string_view value)
{
    // Tests for what reading would alter: a break ends the line early, outer blanks are trimmed,
    // and a matching pair of quotes is dropped. A single leading quote passes.
    return !HasLineBreak(value) && Trim(value).size() == value.size() && Unquote(value).size() == value.size();
}

bool PrivateProfile::WriteString(std::string_view section, std::string_view key,
                                 std::string_view value, const std::string& path)
{
    section = Trim(section);
    key = Trim(key);
    // The header's ']' must be found where it is written: a name ending in
    // half a double-byte character would take it as its trail byte.
    const std::string header = std::string(section) + "]";
    // A key with '=' would be split at the wrong place, a leading ';' would make the line a
    // comment, and a leading '[' would make it a header. The names are judged before the file is
    // touched.
    if (section.empty() || key.empty() || HasLineBreak(section) || HasLineBreak(key) ||
        HasLineBreak(value) || TextCodec::FindAscii(header, ']') != section.size() ||
        key.find('=') != std::string_view::npos || key.front() == ';' || key.front() == '[')
        return false;
    std::string content;
    bool exists = false;
    if (!ReadFile(path, content, exists))
        return false;
    // The first line feed decides the style for added lines: "\n" if no CR stands before it,
    // otherwise CRLF. Content without a line feed, including a new file, gets CRLF.
    std::size_t firstBreak = content.find('\n');
    std::string eol = firstBreak != std::string::npos && (firstBreak == 0 || content[firstBreak - 1] != '\r')
                          ? "\n"
                          : "\r\n";
    std::string entry = std::string(key) + "=" + std::string(value);
    Place place = Locate(content, section, key);
    if (place.key) {
        // Only begin to end is replaced, so the line keeps its own break. The key takes the
        // caller's spelling.
        content.replace(place.key->begin, place.key->end - place.key->begin, entry);
    } else if (place.sectionFound) {
        // If the line before has no line feed, one is put in first; otherwise the entry would run
        // on from that line.
        std::string add = (place.insertNeedsBreak ? eol : "") + entry + eol;
        content.insert(place.insertAt, add);
    } else {
        if (!content.empty() && content.back() != '\n')
            content += eol;
        content += "[" + std::string(section) + "]" + eol + entry + eol;
    }
    return ReplaceFile(path, content);
}

}  // namespace platform
