#pragma once
#include <functional>
#include <string>

namespace kestrin {

// The client's trace sink: writes nothing unless a sink is installed (tests do).
void DebugTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void SetDebugTraceSink(std::function<void(const std::string&)> sink);

}  // namespace kestrin
