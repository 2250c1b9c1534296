/*
 * Sends one registration line on a worker thread and hands the reply to the UI thread. Start ends
 * any earlier attempt, encodes the line and launches Run, which resolves, connects, writes and
 * reads against one deadline, then posts the result. Each attempt has its own live flag, which
 * Cancel clears so that a reply already posted is dropped. The busy flag is shared by the attempts
 * and cleared by delivery or by Cancel.
 */
#include "kestrin/social/RegisterClient.h"

#include "platform/net/NetCancel.h"
#include "platform/net/TcpIo.h"
#include "platform/text/TextCodec.h"
#include "platform/ui/UiPoster.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>

namespace kestrin {
using namespace ::platform;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kUtf8Longest = 4;

int Remaining(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

int ErrorCode(TcpIo::Status status)
{
    switch (status) {
    case TcpIo::Status::Timeout: return ETIMEDOUT;
    case TcpIo::Status::NoSocket: return EMFILE;
    case TcpIo::Status::Cancelled: return ECANCELED;
    default: return ECONNREFUSED;
    }
}

} // namespace

// busy_ is held by shared pointer because a posted reply holds it too and may outlive the client.
RegisterClient::RegisterClient(UiPoster& poster, int limitMs)
    : poster_(poster), limitMs_(limitMs), busy_(std::make_shared<std::atomic<bool>>(false))
{
}

RegisterClient::~RegisterClient() { Cancel(); }

std::string RegisterClient::FormatLine(std::string_view name, std::string_view password, int gender,
                                       std::string_view email, int strength, int constitution, int wisdom,
                                       int agility)
{
    // Four ints take at most 11 characters and a blank each, 48 bytes plus the NUL, so 64 is
    // enough.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, " %d %d %d %d", strength, constitution, wisdom, agility);
    return "register " + std::string(name) + " " + std::string(password) + " " +
           (gender == 0 ? "男性" : "女性") + " " + std::string(email) + numbers;
}

std::string RegisterClient::Encode(std::string_view gbkLine)
{
    const std::u16string wide = TextCodec::GbkToUtf16(gbkLine);
    std::string bytes;
    bytes.reserve(wide.size() * 2);
    // Low byte first: 'r' goes out as 0x72 0x00.
    for (char16_t c : wide) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

void RegisterClient::Cancel()
{
    // The order matters. The live flag falls first so that no reply is delivered, the cancel
    // object then ends the waits, and the join must come before the reset because Run uses the raw
    // NetCancel pointer.
    if (live_)
        live_->store(false);
    if (cancel_)
        cancel_->Cancel();
    if (thread_.joinable())
        thread_.join();
    cancel_.reset();
    live_.reset();
    busy_->store(false);
}

void RegisterClient::Start(const std::string& host, int port, std::string gbkLine, Done done)
{
    Cancel();
    cancel_ = std::make_unique<NetCancel>();
    live_ = std::make_shared<std::atomic<bool>>(true);
    busy_->store(true);
    std::string bytes = Encode(gbkLine);
    gbkLine.assign(gbkLine.size(), '\0');
    thread_ = std::thread(&RegisterClient::Run, this, host, port, std::move(bytes), std::move(done), live_);
}

void RegisterClient::Run(std::string host, int port, std::string bytes, Done done,
                         std::shared_ptr<std::atomic<bool>> live)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(limitMs_);
    const NetCancel* cancel = cancel_.get();
    Reply reply;
    in_addr address{};
    int fd = -1;
    TcpIo::Status st = TcpIo::Status::Error;
    if (port <= 0 || port > 65535) {
        st = TcpIo::Status::Error;
    } else if (!TcpIo::ResolveIPv4Within(host, Remaining(deadline), cancel, &address)) {
        st = cancel->IsCancelled() ? TcpIo::Status::Cancelled : TcpIo::Status::Error;
    } else {
        st = TcpIo::Connect(address, static_cast<uint16_t>(port), Remaining(deadline), cancel, &fd);
        if (st == TcpIo::Status::Ok)
            st = TcpIo::WriteAll(fd, bytes.data(), bytes.size(), Remaining(deadline), cancel);
    }
    bytes.assign(bytes.size(), '\0');
    if (st != TcpIo::Status::Ok) {
        reply.outcome = Reply::Outcome::ConnectFailed;
        reply.errorCode = ErrorCode(st);
    } else {
        std::string utf8;
        for (;;) {
            // The first bytes may take all the time that is left. After that a wait is the smaller
            // of kQuietMs and the rest, so with 800 ms left it is 800, not 1500.
            int wait = Remaining(deadline);
            if (!utf8.empty() && wait > kQuietMs)
                wait = kQuietMs;
            if (wait <= 0 || TcpIo::WaitReadable(fd, wait, cancel) != TcpIo::Status::Ok)
                break;
            char buffer[1024];
            // A few bytes past the limit tell where the last whole character ends.
            const std::size_t room = std::min(sizeof buffer, kReplyMax + kUtf8Longest - utf8.size());
            const long got = TcpIo::Receive(fd, buffer, room, cancel);
            if (got <= 0)
                break;
            utf8.append(buffer, static_cast<std::size_t>(got));
            // Exactly 4096 bytes do not end the loop: the next receive has room for 4 more, and
            // only if some come is the text cut.
            if (utf8.size() > kReplyMax) {
                utf8.resize(TextCodec::Utf8CutLength(utf8, kReplyMax));
                break;
            }
        }
        // Joined before converting, so a character split between two
        // receives comes out whole.
        if (!utf8.empty()) {
            // Bytes that came before a timeout or a broken link still count as an answer; with
            // none, the outcome stays NoAnswer.
            reply.outcome = Reply::Outcome::Answered;
            reply.text = TextCodec::Utf8ToGbk(utf8);
        }
    }
    if (fd >= 0)
        TcpIo::Close(fd);
    std::shared_ptr<std::atomic<bool>> busy = busy_;
    if (live->load())
        poster_.Post([reply, done, live, busy] {
            // Checked again on the UI thread, since Cancel may have run after the post. busy falls
            // before done is called, so done can start the next attempt and its busy mark stays.
            if (!live->load())
                return;
            busy->store(false);
            done(reply);
        });
}

}  // namespace kestrin
