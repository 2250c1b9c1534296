/*
 * Runs a scripted line server on loopback for tests. Each accepted connection gets two threads:
 * ReadLoop turns incoming bytes into lines and appends them to one shared list, while RunScenario
 * works through the steps of the scenario that was loaded when the client connected. The runner
 * and the waiting calls of the public interface watch that list and the connection flags through
 * the core's mutex and condition variable. The accept, read and script code therefore notifies
 * after changing them. Stop ends accepting first, then shuts the sockets down to release the
 * threads, and joins them last.
 */
#include "testserver/TestServer.h"

#include "testserver/LinePattern.h"
#include "testserver/LineReader.h"
#include "testserver/Scenario.h"
#include "testserver/SocketIo.h"
#include "testserver/StandInCore.h"
#include "platform/text/TextCodec.h"
#include "testserver/WireCodec.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testserver {
using namespace ::platform;

namespace {

constexpr int kSplitGapMs = 10;

// The written log hides the passwords of a login line ("login <address>
// <tag> <account> <password> [<card account> <card password>]");
// Received() keeps the line as it came.
std::string ForLog(const std::string& line)
{
    if (line.rfind("login ", 0) != 0)
        return line;
    std::string out;
    std::size_t start = 0;
    // Fields are counted from 0, the word login itself, so 4 and 6 are the passwords: "login a t
    // bob pw" becomes "login a t bob ***". Allowing start to equal the size keeps a trailing
    // space, as one last empty field.
    for (int field = 0; start <= line.size(); ++field) {
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos)
            end = line.size();
        if (field > 0)
            out += ' ';
        bool secret = (field == 4 || field == 6) && end > start;
        out += secret ? std::string("***") : line.substr(start, end - start);
        start = end + 1;
    }
    return out;
}

// One client with its two threads. The threads hold bare pointers to it, so it has to stay listed
// or otherwise owned until Join has returned; destroying a std::thread that is still joinable ends
// the program.
struct Connection {
    int id = 0;
    int fd = -1;
    // Fixed at accept time; loading another scenario later affects new connections only.
    std::shared_ptr<const Scenario> scenario;
    // Held for a whole send, so bytes from the script and from a test's SendRecord or SendRaw do
    // not mix within one call.
    std::mutex sendMutex;
    // Guarded by the server's mutex.
    bool open = true;
    // Set when the script is over or has entered its world; runnerDone follows when the thread has
    // no more work.
    bool scriptDone = false;
    bool readerDone = false;
    bool runnerDone = false;
    std::thread reader;
    std::thread runner;

    ~Connection() { SocketIo::CloseFd(fd); }
    // Ends both directions but keeps the descriptor. Blocked calls return, and the number cannot
    // be reused while a thread still works with it; the destructor closes it.
    void Shutdown() { ::shutdown(fd, SHUT_RDWR); }
    void Join()
    {
        if (reader.joinable())
            reader.join();
        if (runner.joinable())
            runner.join();
    }
};

using ConnectionPtr = std::shared_ptr<Connection>;

} // namespace

struct TestServer::Impl : StandInCore {
    explicit Impl(Options o) : options(std::move(o)), codec(options.key, options.graphic) {}

    Options options;
    // Must stay declared after options, because it is constructed from their members and members
    // are initialised in declaration order.
    WireCodec codec;

    // Lines of all connections in order of arrival. Nothing is ever removed, so an index into it
    // stays valid and can serve as a cursor.
    std::vector<ReceivedLine> lines;
    std::vector<std::string> failures;
    std::vector<ConnectionPtr> connections;
    // Counts every connection taken in so far, closed ones included; it also supplies the ids,
    // which start at 1.
    int accepted = 0;
    std::shared_ptr<const Scenario> scenario;

    bool Use(std::shared_ptr<const Scenario> s)
    {
        // A null scenario is refused and the one loaded before stays in force.
        if (!s)
            return false;
        std::lock_guard lock(mutex);
        scenario = std::move(s);
        return true;
    }
    void Note(const Connection& c, const std::string& utf8) { log.Add("#" + std::to_string(c.id) + " " + utf8); }

    void Accept(int fd);
    void ReadLoop(Connection& c);
    void RunScenario(Connection& c);
    void ReapFinished();

    // False when the bytes could not all be sent, with the reason in *why.
    bool Send(Connection& c, const std::string& bytes, const std::string& what, std::string* why = nullptr);
    void Fail(Connection& c, int line, const std::string& why);
    // Index of the next line of connection c at or after from that the
    // pattern matches (or any line when pattern is null); waits until the
    // deadline. -1 on time-out, when c closed, or when stopping.
    long NextLine(Connection& c, std::size_t from, const LinePattern* pattern,
                  std::optional<Clock::time_point> deadline);
    // True when the full time passed, false when the connection closed or the server is stopping.
    bool PauseFor(Connection& c, Millis ms);
    bool Closed(Connection& c)
    {
        std::lock_guard lock(mutex);
        return !c.open;
    }
    std::vector<ConnectionPtr> OpenConnections();
};

TestServer::TestServer() : TestServer(Options{}) {}

TestServer::TestServer(Options options) : impl_(std::make_unique<Impl>(std::move(options))) {}

TestServer::~TestServer()
{
    Stop();
}

bool TestServer::Start(std::string* error)
{
    Impl& d = *impl_;
    return d.Open(d.options.port, d.options.logFile, d.options.logToStdout, [&d](int fd) { d.Accept(fd); },
                  [&d] { d.ReapFinished(); },
                  std::string(d.options.graphic ? "graphic" : "standard") + " line, listening on 127.0.0.1:", error);
}

uint16_t TestServer::Port() const
{
    return impl_->StandInCore::Port();
}

void TestServer::Stop()
{
    Impl& d = *impl_;
    if (!d.BeginStop())
        return;
    std::vector<ConnectionPtr> all;
    {
        std::lock_guard lock(d.mutex);
        // Copied so that the joins below run without the mutex, which both threads need in order
        // to finish.
        all = d.connections;
    }
    // All sockets are shut down before the first join, so the threads wind down side by side
    // instead of one connection after another.
    for (auto& c : all)
        c->Shutdown();
    for (auto& c : all)
        c->Join();
    std::vector<std::string> failures;
    {
        std::lock_guard lock(d.mutex);
        d.connections.clear();
        // Taken after the joins, so failures that the stop itself caused are included.
        failures = d.failures;
    }
    // The last line says how the scenarios went, for whoever reads only the end.
    if (failures.empty())
        d.log.Add("stopped; no scenario failed");
    else
        d.log.Add("stopped; " + std::to_string(failures.size()) + " scenario failure(s), the first: " + failures[0]);
}

bool TestServer::LoadScenario(const std::string& utf8Text, std::string* error)
{
    return impl_->Use(Scenario::Parse(utf8Text, error));
}

bool TestServer::LoadScenarioGbk(const std::string& gbkText, std::string* error)
{
    return impl_->Use(Scenario::ParseGbk(gbkText, error));
}

bool TestServer::LoadScenarioFile(const std::string& path, std::string* error)
{
    return impl_->Use(Scenario::ParseFile(path, error));
}

std::vector<TestServer::ReceivedLine> TestServer::Received() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->lines;
}

std::optional<TestServer::ReceivedLine> TestServer::WaitForLine(const std::string& pattern, Millis timeout,
                                                                std::size_t from)
{
    LinePattern p(pattern);
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    std::optional<ReceivedLine> found;
    // Lives outside the predicate, so a wake-up looks only at lines that came since the last one.
    // Lines are scanned before stopping is checked, so a match already received is still returned.
    std::size_t scanned = from;
    d.changed.wait_for(lock, timeout, [&] {
        for (; scanned < d.lines.size(); ++scanned) {
            if (p.Matches(d.lines[scanned].text)) {
                found = d.lines[scanned];
                return true;
            }
        }
        return d.stopping;
    });
    return found;
}

int TestServer::FindLine(const std::string& pattern, std::size_t from) const
{
    LinePattern p(pattern);
    std::lock_guard lock(impl_->mutex);
    for (std::size_t i = from; i < impl_->lines.size(); ++i)
        if (p.Matches(impl_->lines[i].text))
            return static_cast<int>(i);
    return -1;
}

bool TestServer::WaitForConnections(int count, Millis timeout)
{
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    // Closed connections still count, so this waits for a total number of connects, not for that
    // many open at once.
    return d.changed.wait_for(lock, timeout, [&] { return d.accepted >= count || d.stopping; }) &&
           d.accepted >= count;
}

int TestServer::ConnectionCount() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->accepted;
}

int TestServer::OpenConnectionCount() const
{
    std::lock_guard lock(impl_->mutex);
    int n = 0;
    for (const auto& c : impl_->connections)
        n += c->open ? 1 : 0;
    return n;
}

bool TestServer::WaitForScenarios(Millis timeout)
{
    Impl& d = *impl_;
    std::unique_lock lock(d.mutex);
    auto done = [&] {
        // Reaped connections are no longer listed and hold nothing up. With no connection at all
        // the answer is true at once, so a test that expects a client should call
        // WaitForConnections first.
        for (const auto& c : d.connections)
            if (!c->scriptDone)
                return false;
        return true;
    };
    return d.changed.wait_for(lock, timeout, [&] { return done() || d.stopping; }) && done();
}

bool TestServer::SendRecord(const std::string& gbkRecord)
{
    bool any = false;
    for (auto& c : impl_->OpenConnections())
        any = impl_->Send(*c, impl_->codec.FrameRecord(gbkRecord), "> " + TextCodec::GbkToUtf8(gbkRecord)) || any;
    return any;
}

bool TestServer::SendRaw(const std::string& bytes)
{
    bool any = false;
    for (auto& c : impl_->OpenConnections())
        any = impl_->Send(*c, bytes, "> " + std::to_string(bytes.size()) + " raw bytes") || any;
    return any;
}

void TestServer::CloseConnections()
{
    for (auto& c : impl_->OpenConnections())
        c->Shutdown();
}

std::vector<std::string> TestServer::Failures() const
{
    std::lock_guard lock(impl_->mutex);
    return impl_->failures;
}

std::vector<std::string> TestServer::LogText() const
{
    return impl_->log.Entries();
}

std::vector<ConnectionPtr> TestServer::Impl::OpenConnections()
{
    std::lock_guard lock(mutex);
    // Shared pointers keep each connection and its descriptor alive for the caller, even if it is
    // reaped after the lock is released.
    std::vector<ConnectionPtr> out;
    for (const auto& c : connections)
        if (c->open)
            out.push_back(c);
    return out;
}

void TestServer::Impl::Accept(int fd)
{
    auto c = std::make_shared<Connection>();
    c->fd = fd;
    {
        std::lock_guard lock(mutex);
        if (stopping)
            return;  // c's destructor closes fd
        c->id = ++accepted;
        c->scenario = scenario;
        connections.push_back(c);
    }
    Note(*c, "connected");
    Connection* raw = c.get();  // kept alive by connections until joined
    c->reader = std::thread([this, raw] { ReadLoop(*raw); });
    c->runner = std::thread([this, raw] { RunScenario(*raw); });
    changed.notify_all();
}

void TestServer::Impl::ReapFinished()
{
    std::vector<ConnectionPtr> done;
    {
        std::lock_guard lock(mutex);
        for (auto it = connections.begin(); it != connections.end();) {
            if ((*it)->readerDone && (*it)->runnerDone) {
                done.push_back(*it);
                it = connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Joined without the mutex. Both threads have set their done flags and have at most a
    // notification left, so this does not wait long.
    for (auto& c : done)
        c->Join();
}

void TestServer::Impl::ReadLoop(Connection& c)
{
    LineReader reader(codec);
    char buf[4096];
    for (;;) {
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // The counter is compared around the call, so a chunk leads to at most one note, however
        // many lines were dropped.
        int overlongBefore = reader.Overlong();
        auto got = reader.Feed(std::string_view(buf, static_cast<std::size_t>(n)));
        if (reader.Overlong() != overlongBefore)
            Note(c, "dropped a line longer than " + std::to_string(LineReader::kMaxLine) + " bytes");
        if (got.empty())
            continue;
        auto now = Clock::now();
        // Logged before the lines are stored: the texts are moved away below, and a test woken by
        // a line finds it already in the log.
        for (const auto& text : got)
            Note(c, "< " + TextCodec::GbkToUtf8(ForLog(text)));
        {
            std::lock_guard lock(mutex);
            for (auto& text : got)
                lines.push_back(ReceivedLine{now, c.id, std::move(text)});
        }
        changed.notify_all();
    }
    Note(c, "closed");
    {
        std::lock_guard lock(mutex);
        // Everything received is in lines by now, so whoever sees open as false can rely on no
        // further line from this connection.
        c.open = false;
        c.readerDone = true;
    }
    changed.notify_all();
}

bool TestServer::Impl::Send(Connection& c, const std::string& bytes, const std::string& what, std::string* why)
{
    bool ok;
    std::string reason;
    {
        // This is the connection's own lock, not the server's, so a slow client holds up only
        // those who send to it.
        std::lock_guard lock(c.sendMutex);
        ok = SocketIo::SendAll(c.fd, bytes, options.sendStallMs, &reason);
    }
    Note(c, ok ? what : what + " (send failed: " + reason + ")");
    if (why)
        *why = reason;
    return ok;
}

void TestServer::Impl::Fail(Connection& c, int line, const std::string& why)
{
    std::string text = "#" + std::to_string(c.id) + " line " + std::to_string(line) + ": " + why;
    log.Add(text);
    std::lock_guard lock(mutex);
    failures.push_back(text);
}

long TestServer::Impl::NextLine(Connection& c, std::size_t from, const LinePattern* pattern,
                                std::optional<Clock::time_point> deadline)
{
    std::unique_lock lock(mutex);
    long found = -1;
    std::size_t scanned = from;
    auto ready = [&] {
        // The scan comes before the check for closing, so a line that arrived just before the
        // client left still matches. With from at 3, a line of another connection at 3 and a match
        // at 4, the result is 4.
        for (; scanned < lines.size(); ++scanned) {
            const auto& l = lines[scanned];
            if (l.connection == c.id && (!pattern || pattern->Matches(l.text))) {
                found = static_cast<long>(scanned);
                return true;
            }
        }
        return stopping || !c.open;
    };
    if (deadline)
        changed.wait_until(lock, *deadline, ready);
    else
        changed.wait(lock, ready);
    return found;
}

bool TestServer::Impl::PauseFor(Connection& c, Millis ms)
{
    std::unique_lock lock(mutex);
    return !changed.wait_for(lock, ms, [&] { return stopping || !c.open; });
}

void TestServer::Impl::RunScenario(Connection& c)
{
    // First index not yet used up. A match at 2 moves it to 3, so lines skipped before the match
    // can't satisfy a later step.
    std::size_t cursor = 0;
    auto finish = [&] {
        {
            std::lock_guard lock(mutex);
            c.scriptDone = true;
            c.runnerDone = true;
        }
        changed.notify_all();
    };
    if (!c.scenario) {
        // Marks the script as done, so a connection without a scenario does not block
        // WaitForScenarios.
        finish();
        return;
    }
    auto stopped = [&] {
        std::lock_guard lock(mutex);
        return stopping;
    };
    // A scenario the server's stop cuts short did not do what it says.
    auto cutShort = [&](int line) { Fail(c, line, "the server stopped before the scenario's end"); };
    for (const auto& step : c.scenario->Steps()) {
        // Checked before a step, so a scenario whose last step is already done is not reported as
        // cut short.
        if (stopped()) {
            cutShort(step.line);
            break;
        }
        std::string shown = TextCodec::GbkToUtf8(step.data);
        std::string why;
        bool ok = true;
        using Op = Scenario::Op;
        switch (step.op) {
        case Op::Send:
            ok = Send(c, codec.FrameRecord(step.data), "> " + shown, &why);
            break;
        case Op::Scrambled:
            ok = Send(c, codec.Scramble(step.data), "> " + shown + " (scrambled, no TAB)", &why);
            break;
        case Op::Raw:
            ok = Send(c, step.data, "> " + std::to_string(step.data.size()) + " raw bytes", &why);
            break;
        case Op::Split: {
            std::string framed = codec.FrameRecord(step.data);
            // step.number is the piece size and must be positive for the loop to advance: 10
            // framed bytes in pieces of 4 go out as 4, 4 and 2.
            for (std::size_t at = 0; ok && at < framed.size(); at += static_cast<std::size_t>(step.number)) {
                // A stop ends the pause too; the check after the switch then reports that instead
                // of this reason.
                if (at > 0 && !PauseFor(c, Millis(kSplitGapMs))) {
                    ok = false;
                    why = "the client closed";
                    break;
                }
                ok = Send(c, framed.substr(at, static_cast<std::size_t>(step.number)),
                          at == 0 ? "> " + shown + " (split)" : "> (rest of the split record)", &why);
            }
            break;
        }
        case Op::Expect: {
            long at = NextLine(c, cursor, step.pattern.get(), Clock::now() + step.timeout);
            if (at < 0) {
                // Stopping is asked first, because Stop also shuts the connections down and would
                // otherwise look like a client that left.
                if (stopped())
                    cutShort(step.line);
                else if (Closed(c))
                    Fail(c, step.line, "the client closed before a line matching '" + shown + "'");
                else
                    Fail(c, step.line, "no line matching '" + shown + "' within " +
                                           std::to_string(step.timeout.count()) + " ms");
                ok = false;
            } else {
                cursor = static_cast<std::size_t>(at) + 1;
            }
            break;
        }
        case Op::Pause:
            // A client that leaves during a pause is no failure by itself; the script goes on, and
            // a later step that needs the client reports it.
            if (!PauseFor(c, Millis(step.number)) && stopped()) {
                cutShort(step.line);
                ok = false;
            }
            break;
        case Op::Close:
            Note(c, "closing");
            c.Shutdown();
            // Here false just ends the script: no failure is recorded, and steps after the close
            // do not run.
            ok = false;
            break;
        case Op::EnterWorld: {
            {
                std::lock_guard lock(mutex);
                // Answering has no end of its own, so the script counts as done from here and
                // WaitForScenarios can return.
                c.scriptDone = true;
            }
            changed.notify_all();
            const World& world = c.scenario->GetWorld();
            std::string room = step.data;
            for (;;) {
                // No pattern and no deadline: takes the client's lines one by one until it closes
                // or the server stops.
                long at = NextLine(c, cursor, nullptr, std::nullopt);
                if (at < 0)
                    break;
                cursor = static_cast<std::size_t>(at) + 1;
                std::string text;
                {
                    std::lock_guard lock(mutex);
                    // Copied under the lock, because the reader may append to lines and move its
                    // elements meanwhile.
                    text = lines[static_cast<std::size_t>(at)].text;
                }
                // A failed send drops the rest of this answer only; the outer loop ends when
                // NextLine finds the connection closed.
                for (const auto& record : world.Answer(text, room))
                    if (!Send(c, codec.FrameRecord(record), "> " + TextCodec::GbkToUtf8(record)))
                        break;
            }
            ok = false;
            break;
        }
        }
        bool sending = step.op == Op::Send || step.op == Op::Scrambled || step.op == Op::Raw || step.op == Op::Split;
        if (!ok && sending)
            stopped() ? cutShort(step.line) : Fail(c, step.line, "send failed: " + why);
        if (!ok) {
            // After an unmet expectation the client is disconnected, so it does not keep waiting
            // for a script that has ended.
            if (step.op == Op::Expect)
                c.Shutdown();
            break;
        }
    }
    // Reached from every way out of the loop. The connection itself may stay open, with its reader
    // still collecting lines.
    finish();
}

}  // namespace testserver
