// pkpack: builds data.pk from a folder or from a list of files.
#include "tools/PackSource.h"
#include "tools/PackWriter.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Returns 2, the exit code for a bad command line, so main can return the call itself; a failed
// pack ends with 1 instead.
int Usage()
{
    std::fprintf(stderr,
                 "usage: pkpack [-m auto|lzw|store] OUT.pk FOLDER\n"
                 "       pkpack [-m auto|lzw|store] [-C BASE] OUT.pk FILE...\n"
                 "Member names are the paths relative to FOLDER (or BASE, default '.'),\n"
                 "in GBK with '\\' separators.\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    PackWriter::Packing packing = PackWriter::Packing::Auto;
    std::filesystem::path base;
    bool haveBase = false;
    int i = 1;
    // An option takes a value, so each round steps past two arguments, and i ends on the first one
    // that does not start with '-'. For "-m lzw OUT.pk dir" it goes from 1 to 3.
    for (; i < argc && argv[i][0] == '-'; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc) {
            return Usage();
        }
        const std::string value = argv[++i];
        if (option == "-m") {
            if (value == "auto") {
                packing = PackWriter::Packing::Auto;
            } else if (value == "lzw") {
                packing = PackWriter::Packing::Lzw;
            } else if (value == "store") {
                packing = PackWriter::Packing::Stored;
            } else {
                return Usage();
            }
        } else if (option == "-C") {
            base = value;
            haveBase = true;
        } else {
            return Usage();
        }
    }
    if (argc - i < 2) {
        return Usage();
    }
    const std::filesystem::path out = argv[i++];
    std::vector<std::filesystem::path> inputs(argv + i, argv + argc);

    std::string error;
    std::vector<PackSource::Item> items;
    std::error_code ec;
    bool ok;
    // One folder is packed as a tree only without -C; once a base is given, the same argument goes
    // through the file list.
    if (!haveBase && inputs.size() == 1 && std::filesystem::is_directory(inputs[0], ec)) {
        ok = PackSource::FromFolder(inputs[0], items, &error);
    } else {
        ok = PackSource::FromFiles(haveBase ? base : std::filesystem::path("."), inputs, items, &error);
    }
    // A rerun over the same folder must not pack the previous archive.
    std::erase_if(items, [&](const PackSource::Item& item) {
        // With an error code, equivalent returns false instead of throwing, so a first run, where
        // OUT.pk does not exist yet, drops nothing.
        std::error_code same;
        return std::filesystem::equivalent(item.file, out, same);
    });
    PackWriter writer;
    // The chain stops at the first step that fails, so its message stays in error and no archive
    // is written from a partial list.
    ok = ok && PackSource::AddAll(writer, items, packing, &error) && writer.WriteFile(out.string(), &error);
    if (!ok) {
        std::fprintf(stderr, "pkpack: %s\n", error.c_str());
        return 1;
    }
    std::printf("pkpack: %zu members written to %s\n", writer.Count(), out.string().c_str());
    return 0;
}
