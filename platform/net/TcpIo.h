#pragma once
// TCP over POSIX sockets with a time limit on every wait. Each call may be
// given a NetCancel that ends its wait early.
#include <cstddef>
#include <cstdint>
#include <string>

#include <netinet/in.h>

namespace platform {

class NetCancel;

class TcpIo {
public:
    enum class Status {
        Ok,
        Timeout,
        Closed,       // the peer ended the stream before all bytes came
        Error,
        Cancelled,
        NoSocket,     // no socket could be created
    };

    // Dotted IPv4 form only.
    static bool ParseIPv4(const std::string& dotted, in_addr* out);
    // A name lookup (IPv4), falling back to the dotted form.
    static bool ResolveIPv4(const std::string& host, in_addr* out);
    // The same, given up after timeoutMs or once cancelled. A lookup cannot
    // be interrupted, so it runs on a thread of its own that is left behind.
    static bool ResolveIPv4Within(const std::string& host, int timeoutMs, const NetCancel* cancel,
                                  in_addr* out);

    // A connected blocking socket in *fd, or -1 with the reason.
    static Status Connect(const in_addr& address, uint16_t port, int timeoutMs,
                          const NetCancel* cancel, int* fd);

    static Status WaitReadable(int fd, int timeoutMs, const NetCancel* cancel);
    static Status WaitWritable(int fd, int timeoutMs, const NetCancel* cancel);

    // Exactly len bytes, all within the one time limit; *got says how many came.
    static Status ReadExact(int fd, void* buffer, std::size_t len, int timeoutMs,
                            const NetCancel* cancel, std::size_t* got = nullptr);
    static Status WriteAll(int fd, const void* data, std::size_t len, int timeoutMs,
                           const NetCancel* cancel);
    // Up to len bytes once readable: > 0 bytes, 0 at end of stream, -1 error
    // or cancel. Waits without a time limit; the cancel token ends the wait.
    static long Receive(int fd, void* buffer, std::size_t len, const NetCancel* cancel);

    // Wakes any thread blocked on the socket; the descriptor stays open.
    static void Shutdown(int fd);
    static void Close(int fd);
};

}  // namespace platform
