#pragma once
// A parsed scenario file: the steps one connection plays, then optionally
// the world it answers in. The format is in testserver/README.md.
#include "testserver/LinePattern.h"
#include "testserver/World.h"

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace testserver {

class Scenario {
public:
    enum class Op {
        Send,       // scrambled record + TAB
        Scrambled,  // scrambled bytes, no TAB
        Raw,        // bytes as they are
        Split,      // scrambled record + TAB in writes of `number` bytes
        Expect,     // wait for a matching line
        Pause,      // `number` ms
        Close,
        EnterWorld, // answer commands from room `data` on
    };

    struct Step {
        Op op = Op::Send;
        int line = 0;                          // line in the file
        std::string data;                      // GBK
        int number = 0;
        std::shared_ptr<const LinePattern> pattern;
        std::chrono::milliseconds timeout{5000};
    };

    static constexpr int kDefaultTimeoutMs = 5000;

    // utf8Text is converted to GBK. nullptr and *error "line N: ..." on a fault.
    static std::shared_ptr<const Scenario> Parse(const std::string& utf8Text, std::string* error = nullptr);
    // The same for text that is GBK already (a string literal in a test).
    static std::shared_ptr<const Scenario> ParseGbk(const std::string& gbkText, std::string* error = nullptr);
    static std::shared_ptr<const Scenario> ParseFile(const std::string& path, std::string* error = nullptr);

    const std::vector<Step>& Steps() const { return steps_; }
    const World& GetWorld() const { return world_; }

private:
    static std::shared_ptr<const Scenario> ParseText(const std::string& text, bool utf8, std::string* error);

    std::vector<Step> steps_;
    World world_;
};

}  // namespace testserver
