#pragma once
// Turns files on disk into data.pk members: UTF-8 paths become GBK member
// names with '\' separators, relative to a base folder.
#include "tools/PackWriter.h"

#include <filesystem>
#include <string>
#include <vector>

class PackSource {
public:
    struct Item {
        std::string memberName; // GBK, '\' separators
        std::filesystem::path file;
    };

    // Every regular file below folder, ordered by member name bytes.
    static bool FromFolder(const std::filesystem::path& folder, std::vector<Item>& items, std::string* error = nullptr);
    // The given files, each of which must lie below base.
    static bool FromFiles(const std::filesystem::path& base, const std::vector<std::filesystem::path>& files,
                          std::vector<Item>& items, std::string* error = nullptr);
    // A relative UTF-8 path as a member name; false when some character has
    // no GBK form.
    static bool MemberName(const std::filesystem::path& relative, std::string& name, std::string* error = nullptr);

    static bool AddAll(PackWriter& writer, const std::vector<Item>& items, PackWriter::Packing packing,
                       std::string* error = nullptr);
};
