// The value tree's text form, as the server's table pages and stored files carry it.
#include "kestrin/session/model/ValueArray.h"
#include "kestrin/session/model/ValueTree.h"

#include "fuzz/FuzzCheck.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ValueTree tree;
    const int used = tree.ParseText(std::string_view(text));
    FuzzCheck(used <= static_cast<int>(size), "no more bytes used than given");
    ValueTree fromC;
    fromC.ParseText(text.c_str());

    // The written form reads back whole. One key may hold a child and
    // another kind only until the text is read again (storing the child
    // drops the rest), so from then on writing and reading change nothing.
    const std::string written = tree.WriteText();
    ValueTree again;
    FuzzCheck(again.ParseText(std::string_view(written)) == static_cast<int>(written.size()),
              "the written form reads back whole");
    const std::string rewritten = again.WriteText();
    ValueTree third;
    third.ParseText(std::string_view(rewritten));
    FuzzCheck(third == again && third.WriteText() == rewritten, "a read-back tree keeps its form");
    ValueTree copy(tree);
    FuzzCheck(copy == tree, "a copy is exact");

    ValueArray array;
    ValueTree::ParseArray(text, array);
    ValueTree::WriteArray(array);
    return 0;
}
