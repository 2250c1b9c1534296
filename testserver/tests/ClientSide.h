#pragma once
// The clients' side of the scrambling, written out again for the tests from
// the rules, so the server's codec is checked against a second reading.
#include "platform/net/ProtocolKey.h"

#include <string>

namespace testserver {
using namespace ::platform;

class ClientSide {
public:
    // One buffer, key index from 0, advancing on every byte.
    static std::string Scramble(const std::string& text, const ProtocolKey::Bytes& key, bool graphic)
    {
        std::string out = text;
        int index = 0;
        for (char& c : out) {
            unsigned char b = static_cast<unsigned char>(c);
            bool stays = b == 0x20 || b == 0x0A || (graphic && b == 0x09);
            if (!stays) {
                unsigned char x = b ^ key[index];
                if (x != 0x09 && x != 0x0A && x != 0x20 && x != 0x00)
                    c = static_cast<char>(x);
            }
            index = index == 14 ? 0 : index + 1;
        }
        return out;
    }

    // The text client's send buffer: text, TAB, LF, scrambled as one buffer;
    // a TAB starts the table again for the byte after it.
    static std::string TextClientLine(const std::string& text, const ProtocolKey::Bytes& key)
    {
        std::string out = text + "\t\n";
        int p = 0;
        bool afterTab = false;
        for (char& c : out) {
            if (p == 15 || afterTab)
                p = 0;
            unsigned char b = static_cast<unsigned char>(c);
            afterTab = b == 0x09;
            if (b != 0x09 && b != 0x0A && b != 0x20) {
                unsigned char x = b ^ key[p];
                if (x != 0x09 && x != 0x0A && x != 0x20 && x != 0x00)
                    c = static_cast<char>(x);
            }
            ++p;
        }
        return out;
    }
};

}  // namespace testserver
