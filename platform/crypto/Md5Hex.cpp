/*
 * Hashes the bytes in a single OpenSSL call and spells each byte as two digits, high half first; a
 * failed digest gives an empty string.
 */
#include "platform/crypto/Md5Hex.h"

#include <openssl/evp.h>

namespace platform {

std::string Md5Hex(std::string_view text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    if (EVP_Digest(text.data(), text.size(), digest, &len, EVP_md5(), nullptr) != 1)
        return {};
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        out += kHex[digest[i] >> 4];
        out += kHex[digest[i] & 0x0F];
    }
    return out;
}

}  // namespace platform
