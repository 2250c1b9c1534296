#pragma once
// Turns UTF-8 fixture text into the GBK bytes the programs read. Refuses
// text that would not survive the trip, so a fixture never holds '?' where
// a character was meant.
#include <filesystem>
#include <string>

class GbkConverter {
public:
    // A leading UTF-8 byte-order mark is dropped.
    static bool Convert(const std::string& utf8, std::string& gbk, std::string* error = nullptr);
    static bool ConvertFile(const std::filesystem::path& in, const std::filesystem::path& out,
                            std::string* error = nullptr);
    // Every regular file below in, to the same relative path below out.
    static bool ConvertTree(const std::filesystem::path& in, const std::filesystem::path& out,
                            std::string* error = nullptr);
};
