#pragma once
// The generated GameData tree for tests and the demo: splash picture, model
// sheets with their tables, magic effect sheets, maps. Same bytes on every run.
#include "tools/PackWriter.h"
#include "tools/PngWriter.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

class GameDataGenerator {
public:
    struct File {
        std::string name; // GBK, '\' separators, relative to the program folder
        std::vector<uint8_t> bytes;
        PackWriter::Packing packing;
    };

    // Model sheets: frames per direction of stand, walk, faint, sleep, sit.
    static constexpr int kModelFrameWidth = 48;
    static constexpr int kModelFrameHeight = 64;
    static constexpr int kMagicFrameSize = 64;
    static constexpr uint32_t kSheetKey = 0xFFFF00FFu;

    // Ordered by name bytes.
    std::vector<File> Generate() const;
    // Files beside the program that are never read from the archive: the
    // effect WAVs and the songs under sound\.
    std::vector<File> ProgramFiles() const;
    // Pictures with odd formats and archives with odd indexes, for the
    // loaders' edge cases; not part of the game data.
    std::vector<File> Fixtures() const;

    // Writes <out>/GameData/..., <out>/data.pk, the sounds, <out>/packed/data.pk
    // (an archive-only program folder) and <out>/fixtures/...; removes what
    // an earlier run left in those places first.
    bool WriteAll(const std::filesystem::path& out, std::string* error = nullptr) const;

    static bool WriteLoose(const std::filesystem::path& folder, const std::vector<File>& files,
                           std::string* error = nullptr);
    static bool BuildPack(const std::vector<File>& files, std::vector<uint8_t>& pk, std::string* error = nullptr);
    // Pieces shared by the parts of the generated data.
    static std::vector<uint8_t> Bytes(const std::string& text);
    static void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes);
    static bool AddPng(std::vector<File>& files, const std::string& name, const PixelImage& image,
                       PngWriter::Format format, PackWriter::Packing packing, std::string* error);

    // The 8-byte header of a sheet of frames side by side.
    static void AddSheetHeader(std::vector<File>& files, const std::string& name, int frames, int width, int height);
    // Frame `frame` of a sheet: a body with a notch on the side it faces
    // (0 up, 1 right, 2 down, 3 left, other none), a label and its number.
    static void DrawFigureFrame(PixelImage& sheet, int frame, int width, int height, uint32_t body, uint32_t outline,
                                int direction, const std::string& label);

    // GBK member name as a UTF-8 path below folder.
    static std::filesystem::path LoosePath(const std::filesystem::path& folder, const std::string& name);
};
