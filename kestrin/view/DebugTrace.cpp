/*
 * Formats trace messages and passes them to one process-wide sink, or drops them unformatted when
 * none is set.
 */
#include "kestrin/view/DebugTrace.h"

#include <cstdarg>
#include <cstdio>

namespace kestrin {

namespace {
std::function<void(const std::string&)>& Sink()
{
    static std::function<void(const std::string&)> sink;
    return sink;
}
}

void DebugTrace(const char* format, ...)
{
    auto& sink = Sink();
    if (!sink)
        return;
    // Longer messages are cut to 1023 characters plus the terminator.
    char buf[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buf, sizeof buf, format, args);
    va_end(args);
    sink(buf);
}

void SetDebugTraceSink(std::function<void(const std::string&)> sink)
{
    Sink() = std::move(sink);
}

}  // namespace kestrin
