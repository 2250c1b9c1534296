/*
 * XORs text with the repeating key picked at construction, passing over the bytes that must stay.
 */
#include "testserver/WireCodec.h"

namespace testserver {

WireCodec::WireCodec(const ProtocolKey& key, bool graphic)
    : key_(graphic ? key.GraphicKey() : key.Standard()), graphic_(graphic)
{
}

std::string WireCodec::Scramble(std::string_view text) const
{
    auto keep = [](unsigned char b) { return b == '\t' || b == '\n' || b == ' ' || b == 0; };
    std::string out(text);
    for (std::size_t i = 0; i < out.size(); ++i) {
        auto b = static_cast<unsigned char>(out[i]);
        if (b == ' ' || b == '\n' || b == 0 || (graphic_ && b == '\t'))
            continue;
        auto x = static_cast<unsigned char>(b ^ key_[i % ProtocolKey::kLength]);
        // A byte kept here gives the same refused result on a second pass, so it stays put again.
        if (!keep(x))
            out[i] = static_cast<char>(x);
    }
    return out;
}

}  // namespace testserver
