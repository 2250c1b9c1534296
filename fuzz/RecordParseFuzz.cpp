// One descrambled record read into the message tree.
#include "kestrin/session/connection/GameConnection.h"
#include "kestrin/session/model/ValueTree.h"

#include <cstdint>
#include <string>

using namespace kestrin;

// The copy ends in a zero byte, which the parser needs as it gets no length. Only an accepted tree
// is queried and written out.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ValueTree tree;
    if (GameConnection::ParseMessage(text.c_str(), tree)) {
        tree.GetInt("C");
        tree.GetString("M");
        tree.WriteText();
    }
    return 0;
}
