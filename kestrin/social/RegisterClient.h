#pragma once
// The registration link: one line to the registration server over a TCP
// connection of its own, on a thread of its own, and the server's whole
// answer handed back on the UI thread. Every wait shares one time limit.
// The line holds the password: it is sent and forgotten, never kept or
// written anywhere.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

namespace platform { class NetCancel; }
namespace platform { class UiPoster; }

namespace kestrin {
using namespace ::platform;

class RegisterClient {
public:
    static constexpr int kLimitMs = 10000;
    // Once something came, this long a silence ends the answer.
    static constexpr int kQuietMs = 1500;
    // An answer is a line or two; past this many bytes the rest is not read.
    static constexpr std::size_t kReplyMax = 4096;

    struct Reply {
        enum class Outcome { Answered, ConnectFailed, NoAnswer };
        Outcome outcome = Outcome::NoAnswer;
        int errorCode = 0;      // ConnectFailed: errno-style code
        std::string text;       // Answered: GBK, joined from the pieces, at most kReplyMax bytes read
    };
    using Done = std::function<void(const Reply&)>;

    explicit RegisterClient(UiPoster& poster, int limitMs = kLimitMs);
    ~RegisterClient();
    RegisterClient(const RegisterClient&) = delete;
    RegisterClient& operator=(const RegisterClient&) = delete;

    // "register %s %s %s %s %d %d %d %d" (GBK): name, password, "男性" or
    // "女性", e-mail, 力量, 体质, 智慧, 敏捷.
    static std::string FormatLine(std::string_view name, std::string_view password, int gender,
                                  std::string_view email, int strength, int constitution, int wisdom,
                                  int agility);
    // The bytes that go out: the GBK text as UTF-16LE, no terminator.
    static std::string Encode(std::string_view gbkLine);

    // Ends an attempt still running (its answer is dropped) and starts one;
    // done runs on the UI thread through the poster.
    void Start(const std::string& host, int port, std::string gbkLine, Done done);
    bool Busy() const { return busy_->load(); }
    // Ends the running attempt; no answer is delivered.
    void Cancel();

private:
    void Run(std::string host, int port, std::string bytes, Done done, std::shared_ptr<std::atomic<bool>> live);

    UiPoster& poster_;
    int limitMs_;
    std::unique_ptr<NetCancel> cancel_;
    std::shared_ptr<std::atomic<bool>> live_;
    std::shared_ptr<std::atomic<bool>> busy_;
    std::thread thread_;
};

}  // namespace kestrin
