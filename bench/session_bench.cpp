// Records per second through the whole receive path of the graphical
// client's session: loopback socket, receive thread, ring, descrambling,
// parsing, dispatch and hooks.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/ui/EventQueue.h"
#include "kestrin/session/game/GameSession.h"
#include "testserver/TestServer.h"

using namespace platform;

using namespace kestrin;

using namespace testserver;

namespace {

// Times how fast a connected session turns records into hook calls. The session subclass adds to
// one counter in its status, text and fight hooks, and the benchmark waits on that counter instead
// of inspecting results. Setup has a strict order: connect to the local test server, log in, let a
// small world arrive, and only then send bursts. Each timed pass sends the same prepared burst and
// runs the event queue until the counter has risen by the burst size.
class CountingSession : public GameSession {
public:
    void OnStatusChanged(WorldObject*, int32_t, int32_t) override { ++handled; }
    void RouteText(const char*) override { ++handled; }
    void OnFightAction(WorldObject*, WorldObject*, int32_t, int32_t, const char*, const char*) override { ++handled; }
    void OnConnected() override
    {
        SendLogin();
        SetConnected();
    }
    long handled = 0;
};

void BM_SessionRecords(benchmark::State& state)
{
    TestServer server;
    if (!server.Start()) {
        state.SkipWithError("stand-in server did not start");
        return;
    }
    EventQueue queue;
    CountingSession session;
    session.SetUiPoster(&queue);
    session.SetConnectTarget("127.0.0.1", server.Port(), nullptr, 0, nullptr, nullptr);
    session.SetCredentials("bench", "bench", "", "");
    session.Connect();
    const auto limit = std::chrono::milliseconds(10000);
    if (!server.WaitForConnections(1) || !queue.RunUntil([&] { return session.IsConnected(); }, limit)) {
        state.SkipWithError("no connection");
        return;
    }
    for (const char* record : {"&C=18&M=bench&U=100", "&C=10&R=1&N=客栈&I=inn", "&C=11&E=1&T=5&i=0&tea=-1",
                               "&C=17&O=5&N=店小二&I=xiao er"})
        server.SendRecord(record);
    server.SendRecord("&C=19&M=ready");
    // Waits for two counted hook calls, so the setup records are not still arriving when the first
    // burst is timed.
    if (!queue.RunUntil([&] { return session.handled >= 2; }, limit)) {
        state.SkipWithError("the world did not arrive");
        return;
    }

    // One burst: a mix of status, fight and text records, scrambled and framed.
    const std::vector<std::string> mix = {
        "&C=23&T=5&tea=-1&sta=1&ap=30&dis=&exe=0&med=0&poi=0&net=0&idl=12&wor=0&hrs=0&fol=0",
        "&C=22&A=5&V=100&D=12&S=1&ap=3&T=blade&M=店小二砍了你一刀",
        "&C=19&M=$HIY店小二说道：客官里面请。$COM",
        "&C=23&T=100&tea=-1&sta=0&ap=50&hp=100&mp=40&eh=100&mm=50&att=10&def=8&jl=0",
    };
    const int kBurst = static_cast<int>(state.range(0));
    std::string burst;
    for (int i = 0; i < kBurst; ++i) {
        std::string record = mix[static_cast<std::size_t>(i) % mix.size()];
        // The copy is scrambled in place, which leaves mix plain for later turns. The tab goes on
        // afterwards, so the record separator itself is not scrambled.
        session.Scramble(record.data());
        burst += record;
        burst += '\t';
    }

    long total = 0;
    for (auto _ : state) {
        // The target is relative because setup has already raised the counter: with 2 handled and
        // a burst of 20000, the wait ends at 20002.
        const long target = session.handled + kBurst;
        server.SendRaw(burst);
        if (!queue.RunUntil([&] { return session.handled >= target; }, limit)) {
            state.SkipWithError("records were lost");
            break;
        }
        // A burst that times out leaves the loop before this line, so the rate covers completed
        // bursts only.
        total += kBurst;
    }
    state.counters["records/s"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    // The session was given a pointer to the queue, so it disconnects before the queue shuts down.
    session.Disconnect();
    queue.Shutdown();
}

}  // namespace

// Wall-clock time is used because part of the work runs on the receive thread, which the benchmark
// thread's CPU time would miss.
BENCHMARK(BM_SessionRecords)->Arg(20000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
