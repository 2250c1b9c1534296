#pragma once
// The long actions: selling, picking up and fleeing, buying, healing,
// giving, dropping and "!for". Each runs on a worker thread of its own and
// reads and changes the client only through the host's UI-thread calls;
// one busy flag per kind refuses a second start while one runs.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pellor {

class AutomationEngine;

class WorkerActions {
public:
    enum Kind { kSell, kPickUp, kBuy, kHeal, kGive, kDrop, kFor, kKinds };
    // A repeat whose server line has no effect is given up after this many.
    static constexpr int kMaxRetries = 5;
    // How long "!sell" waits, after its pause, for the answer to a sale.
    static constexpr int64_t kSellWaitMs = 3000;

    explicit WorkerActions(AutomationEngine& engine);
    // Waits for every worker; the engine's stop makes them end at their next wait.
    ~WorkerActions();

    // False when the command is no worker's.
    bool Start(const std::string& command, int delayMs);
    bool Busy(Kind kind) const { return busy_[kind].load(); }

private:
    void Launch(Kind kind, std::string argument, uint32_t interval);
    void Run(Kind kind, const std::string& argument, uint32_t interval);

    void SellAllItems(uint32_t interval);
    void PickUpAndFlee(uint32_t interval);
    void BuyGoods(const std::string& argument, uint32_t interval);
    void HealSelf(uint32_t interval);
    void GiveOrDrop(const std::string& argument, uint32_t interval, bool give);
    void RunForLoop(const std::string& argument, uint32_t delay);

    bool Ui(const std::function<void()>& call);
    void Print(const std::string& text);
    void PrintRaw(const std::string& text);
    void Send(const std::string& line);
    int Execute(const std::string& command);
    // False when the engine stops meanwhile.
    bool Sleep(int64_t ms);
    int64_t CarriedGold();

    AutomationEngine& engine_;
    std::array<std::atomic<bool>, kKinds> busy_{};
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::mutex threadsMutex_;
    std::vector<Worker> threads_;
};

}  // namespace pellor
