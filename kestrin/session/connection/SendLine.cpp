/*
 * Sends one line and its line feed through a socket that may take it in pieces, all under a single
 * deadline.
 */
#include "kestrin/session/connection/SendLine.h"

#include <chrono>
#include <cstring>

#include "platform/text/TextCodec.h"

namespace kestrin {
using namespace ::platform;

namespace {
constexpr std::size_t kLineCut = 1022;
constexpr int kDefaultTimeoutSeconds = 3;
}

bool SendLine(LineSocket& socket, const char* text, int timeoutSeconds)
{
    if (!text)
        text = "";
    if (timeoutSeconds <= 0)
        timeoutSeconds = kDefaultTimeoutSeconds;
    char line[kLineCut + 2];
    std::size_t len = TextCodec::CutLength(text, std::strlen(text), kLineCut);
    std::memcpy(line, text, len);
    line[len++] = '\n';

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::seconds(timeoutSeconds);
    std::size_t sent = 0;
    while (sent < len) {
        // The time left is worked out anew each round, so many short sends cannot stretch the
        // limit, and a Send that takes 0 bytes just leads to another wait. After a false return,
        // part of the line may already be out.
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || !socket.WaitWritable(static_cast<int>(left)))
            return false;
        long n = socket.Send(line + sent, len - sent);
        if (n < 0)
            return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace kestrin
