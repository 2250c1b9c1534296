// gbkcopy IN OUT: copies a UTF-8 text file, or every file of a folder, as GBK.
#include "tools/GbkConverter.h"

#include <cstdio>
#include <filesystem>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: gbkcopy IN OUT   (IN a UTF-8 file or a folder of them)\n");
        return 2;
    }
    std::string error;
    std::error_code ec;
    const bool ok = std::filesystem::is_directory(argv[1], ec) ? GbkConverter::ConvertTree(argv[1], argv[2], &error)
                                                               : GbkConverter::ConvertFile(argv[1], argv[2], &error);
    if (!ok) {
        std::fprintf(stderr, "gbkcopy: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
