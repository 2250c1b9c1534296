// The value tree's text form, as the server's table pages and stored files carry it.
#include "kestrin/session/model/ValueArray.h"
#include "kestrin/session/model/ValueTree.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ValueTree tree;
    const int used = tree.ParseText(std::string_view(text));
    if (used > static_cast<int>(size))
        std::abort();
    ValueTree fromC;
    fromC.ParseText(text.c_str());

    // What was read is written and read back as the same tree.
    const std::string written = tree.WriteText();
    ValueTree again;
    if (again.ParseText(std::string_view(written)) < 0 || !(again == tree))
        std::abort();
    ValueTree copy(tree);
    if (!(copy == tree))
        std::abort();

    ValueArray array;
    ValueTree::ParseArray(text, array);
    ValueTree::WriteArray(array);
    return 0;
}
