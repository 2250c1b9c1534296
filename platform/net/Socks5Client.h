#pragma once
// The client side of a SOCKS5 CONNECT (RFC 1928) with optional user and
// password authentication (RFC 1929), over an already connected socket.
// Every reply is read to its exact length within the time limit.
#include <cstdint>
#include <string_view>

#include <netinet/in.h>

namespace platform {

class NetCancel;

class Socks5Client {
public:
    enum class Result {
        Ok,
        MethodRejected,      // the proxy did not choose the method offered
        CredentialsTooLong,  // user or password of 256 bytes or more
        AuthFailed,          // the proxy refused user and password
        ConnectRejected,     // the connect reply was an error, short or malformed
    };

    // Offers user and password when both are non-empty, else no
    // authentication. With ConnectRejected, *replyCode holds the reply's
    // code, its second byte, even when short (0 when fewer than two bytes
    // came or the code was 0 in a short or malformed reply).
    static Result Connect(int fd, const in_addr& target, uint16_t port, std::string_view user,
                          std::string_view password, int replyTimeoutMs, const NetCancel* cancel,
                          int* replyCode);
};

}  // namespace platform
