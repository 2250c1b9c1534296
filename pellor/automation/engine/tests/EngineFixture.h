#pragma once
// An engine on a recording host and a manual clock, with a script written
// for the test.
#include "pellor/automation/engine/AutomationEngine.h"
#include "pellor/automation/engine/tests/ManualEngineClock.h"
#include "pellor/automation/engine/tests/RecordingHost.h"
#include "pellor/automation/engine/tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>

namespace pellor {

class EngineFixture : public ::testing::Test {
public:
    EngineFixture()
        : folder_(::testing::UnitTest::GetInstance()->current_test_info()->name()),
          engine(std::make_unique<AutomationEngine>(host, clock))
    {
    }
    ~EngineFixture() override { engine.reset(); }

    static std::string Lines(std::initializer_list<std::string> lines)
    {
        std::string text;
        for (const std::string& l : lines)
            text += l + "\n";
        return text;
    }
    // Loads the script with triggers on.
    void Load(const std::string& text)
    {
        const std::string path = folder_.Write("script.ini", text);
        bool loaded = false;
        host.Ui([&] {
            loaded = engine->LoadScript(path, "", "");
            engine->TriggersEnabled = true;
        });
        ASSERT_TRUE(loaded);
        host.ClearLog();
    }
    bool Line(const std::string& line)
    {
        bool fired = false;
        host.Ui([&] { fired = engine->MatchLine(line); });
        EXPECT_TRUE(clock.Settle());
        return fired;
    }
    // Waits, within the bound, for the loaded script's prefilter databases.
    bool PrefilterReady(std::chrono::milliseconds bound = std::chrono::seconds(60))
    {
        bool ready = false;
        host.Ui([&] { ready = engine->WaitPrefilterReady(bound); });
        return ready;
    }
    void Advance(int64_t ms) { clock.Advance(ms); }
    // The commands run so far, with their delay.
    std::vector<std::string> Runs() { return host.Entries("run:"); }

    ManualEngineClock clock;
    RecordingHost host;
    ScratchFolder folder_;
    std::unique_ptr<AutomationEngine> engine;
};

}  // namespace pellor
