#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Reader and writer of Windows-style profile files ("[Section]" and
// "key=value" lines), kept byte for byte: values are GBK and never
// converted. Section and key names match without regard to ASCII case;
// names and values are trimmed of blanks and tabs, and a value enclosed in
// a pair of matching quotes loses them. Paths are file-system paths.
class PrivateProfile {
public:
    // The value as read, cut to bufferSize-1 bytes without splitting a
    // double-byte character; def when the file, section or key is missing.
    static std::string GetString(std::string_view section, std::string_view key,
                                 std::string_view def, std::size_t bufferSize,
                                 const std::string& path);
    // Leading decimal digits of the value; a negative value reads as 0, a
    // value beyond 32 bits as INT32_MAX; def when the key is missing.
    static int32_t GetInt(std::string_view section, std::string_view key, int32_t def,
                          const std::string& path);

    // True when GetString would return exactly these bytes once written.
    static bool CanHold(std::string_view value);

    // Replaces the key's line, or adds the key (and the section) when
    // missing; every other byte of the file stays. The file is replaced
    // atomically and left readable by its owner only. False when the
    // names or the value would break the file's lines, or on any I/O fault.
    static bool WriteString(std::string_view section, std::string_view key,
                            std::string_view value, const std::string& path);

    // The raw value of a key in file content, before any cut.
    static std::optional<std::string> Lookup(std::string_view content, std::string_view section,
                                             std::string_view key);
};

}  // namespace platform
