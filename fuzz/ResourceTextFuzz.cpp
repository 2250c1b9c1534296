// A loose game-data file read as key/value tokens, as the tables and sprite
// descriptions are.
#include "fuzz/FuzzCheck.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/ViewFolder.h"
#include "kestrin/view/ResourceFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kestrin;

// The input is a key line, one byte of buffer size and the file. The named lookups run first; then
// the file is read from the start token by token.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const std::string key = in.TakeUntil('\n');
    const uint8_t bufferSize = in.Take<uint8_t>();
    const std::string content = in.Rest();
    const ScratchFolder& folder = FreshViewFolder();
    folder.Write("table.txt", content);

    ResourceFile file;
    FuzzCheck(file.Open("TABLE.TXT"), "a loose file opens whatever the case of its name");
    // A size byte of 0 becomes 1, which leaves room for the terminator alone.
    const int32_t n = bufferSize ? bufferSize : 1;
    std::string buffer(static_cast<std::size_t>(n), '\0');
    file.FindKey(key.c_str());
    file.ReadInt();
    file.GetInt(key.c_str());
    FuzzCheck(file.GetString(key.c_str(), buffer.data(), n) < n, "a string fits its buffer");
    file.Seek(0, 0);
    // The guard ends the loop after 10000 tokens even if a read makes no progress; the loop below
    // takes the rest by character.
    for (int guard = 0; !file.AtEnd() && guard < 10000; ++guard) {
        int32_t got = file.ReadToken(buffer.data(), n);
        FuzzCheck(got < n, "a token fits its buffer");
    }
    while (!file.AtEnd())
        file.GetChar();
    return 0;
}
