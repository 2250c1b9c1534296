/*
 * Asks a proxy, over a socket the caller has already connected, to open a connection to an IPv4
 * target. The steps run in a fixed order: greeting, user and password if both are given, then the
 * connect request, each answered before the next is sent. The socket stays open on failure too, so
 * closing it is left to the caller. On success the whole reply has been taken off the stream, and
 * the next byte read belongs to the target.
 */
#include "platform/net/Socks5Client.h"

#include <cstring>

#include "platform/net/TcpIo.h"

namespace platform {

namespace {
constexpr unsigned char kVersion = 0x05;
constexpr unsigned char kMethodNone = 0x00;
constexpr unsigned char kMethodUserPassword = 0x02;
constexpr unsigned char kAuthVersion = 0x01;
constexpr unsigned char kCommandConnect = 0x01;
constexpr unsigned char kAddressIPv4 = 0x01;
constexpr unsigned char kAddressName = 0x03;
constexpr unsigned char kAddressIPv6 = 0x04;
}

Socks5Client::Result Socks5Client::Connect(int fd, const in_addr& target, uint16_t port,
                                           std::string_view user, std::string_view password,
                                           int replyTimeoutMs, const NetCancel* cancel,
                                           int* replyCode)
{
    if (replyCode)
        *replyCode = 0;
    const bool withAuth = !user.empty() && !password.empty();
    const unsigned char method = withAuth ? kMethodUserPassword : kMethodNone;
    // Just one method is offered, so a proxy that names any other, or refuses with 0xFF, fails the
    // comparison with method below.
    const unsigned char greeting[3] = {kVersion, 1, method};
    unsigned char reply[2];
    // Each write and each read gets the full replyTimeoutMs afresh, so the handshake as a whole
    // can last several times that long.
    if (TcpIo::WriteAll(fd, greeting, sizeof greeting, replyTimeoutMs, cancel) != TcpIo::Status::Ok
        || TcpIo::ReadExact(fd, reply, 2, replyTimeoutMs, cancel) != TcpIo::Status::Ok
        || reply[0] != kVersion || reply[1] != method)
        return Result::MethodRejected;

    if (withAuth) {
        // Each length travels in a single byte, so 255 is the longest that fits; the request
        // buffer is sized for two such strings and three single bytes.
        if (user.size() >= 256 || password.size() >= 256)
            return Result::CredentialsTooLong;
        unsigned char request[3 + 255 + 255];
        std::size_t n = 0;
        request[n++] = kAuthVersion;
        request[n++] = static_cast<unsigned char>(user.size());
        std::memcpy(request + n, user.data(), user.size());
        n += user.size();
        request[n++] = static_cast<unsigned char>(password.size());
        std::memcpy(request + n, password.data(), password.size());
        n += password.size();
        if (TcpIo::WriteAll(fd, request, n, replyTimeoutMs, cancel) != TcpIo::Status::Ok
            || TcpIo::ReadExact(fd, reply, 2, replyTimeoutMs, cancel) != TcpIo::Status::Ok
            || reply[0] != kAuthVersion || reply[1] != 0)
            return Result::AuthFailed;
    }

    unsigned char request[10] = {kVersion, kCommandConnect, 0, kAddressIPv4};
    // s_addr is already in network byte order and is copied as it stands. The port is in host
    // order and is split by hand, high byte first: 1080 = 0x0438 is sent as 04 38.
    std::memcpy(request + 4, &target.s_addr, 4);
    request[8] = static_cast<unsigned char>(port >> 8);
    request[9] = static_cast<unsigned char>(port & 0xFF);
    if (TcpIo::WriteAll(fd, request, sizeof request, replyTimeoutMs, cancel) != TcpIo::Status::Ok)
        return Result::ConnectRejected;

    // VER REP RSV ATYP, then the bound address by its type and the port.
    unsigned char head[4];
    std::size_t got = 0;
    const TcpIo::Status st = TcpIo::ReadExact(fd, head, 4, replyTimeoutMs, cancel, &got);
    // The second byte names the failure even in a short reply or one of another version.
    if (got >= 2 && head[1] != 0) {
        if (replyCode)
            *replyCode = head[1];
        return Result::ConnectRejected;
    }
    if (st != TcpIo::Status::Ok || head[0] != kVersion)
        return Result::ConnectRejected;
    // The bound address is of no use here, but its length must be worked out and the bytes read,
    // or they would look like the target's first data. A name of 9 bytes, for example, leaves 9 +
    // 2 = 11 to read.
    std::size_t rest;
    unsigned char nameLength = 0;
    switch (head[3]) {
    case kAddressIPv4:
        rest = 4 + 2;
        break;
    case kAddressIPv6:
        rest = 16 + 2;
        break;
    case kAddressName:
        if (TcpIo::ReadExact(fd, &nameLength, 1, replyTimeoutMs, cancel) != TcpIo::Status::Ok)
            return Result::ConnectRejected;
        rest = nameLength + 2u;
        break;
    default:
        return Result::ConnectRejected;
    }
    unsigned char bound[255 + 2];
    if (TcpIo::ReadExact(fd, bound, rest, replyTimeoutMs, cancel) != TcpIo::Status::Ok)
        return Result::ConnectRejected;
    return Result::Ok;
}

}  // namespace platform
