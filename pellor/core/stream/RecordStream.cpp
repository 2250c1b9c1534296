/*
 * Cuts an incoming byte stream into records at tabs, decodes them in place and passes each to the
 * sink. Feed gathers chunks in a fixed buffer until a tab arrives; HandOn then decodes up to the
 * last tab and moves the rest to the front. The table position restarts at each tab, so a record
 * decodes without its predecessors. A buffer that fills without a tab is dropped, and input is
 * skipped through the next one.
 */
#include "pellor/core/stream/RecordStream.h"

#include "pellor/core/stream/RecordSink.h"
#include "pellor/core/stream/ScrambleBuffer.h"

#include <algorithm>
#include <cstring>

namespace pellor {

RecordStream::RecordStream(RecordSink* owner, const ProtocolKey::Bytes& table)
    : Owner(owner), Buffer(kCapacity, 0), Table(table)
{
    ReadPos = WritePos = Buffer.data();
}

void RecordStream::Reset()
{
    Held = 0;
    TablePos = 0;
    Skipping = false;
    ReadPos = WritePos = Buffer.data();
}

int RecordStream::Feed(const char* bytes, int32_t count)
{
    // An empty chunk changes nothing, not even a drop in progress.
    if (!bytes || count <= 0)
        return 0;
    int result = 1;
    while (count > 0) {
        if (Skipping) {
            const char* tab = static_cast<const char*>(std::memchr(bytes, '\t', count));
            result = 0;
            if (!tab)
                break;
            count -= static_cast<int32_t>(tab + 1 - bytes);
            bytes = tab + 1;
            Skipping = false;
            TablePos = 0;
            continue;
        }
        int32_t n = std::min(count, kCapacity - Held);
        char* start = Buffer.data() + Held;
        std::memcpy(start, bytes, n);
        bytes += n;
        count -= n;
        int32_t lastTab = -1;
        // Searching the new bytes is enough, since HandOn consumes through the last tab and what
        // it keeps holds none.
        for (int32_t i = n - 1; i >= 0; --i)
            if (start[i] == '\t') {
                lastTab = Held + i;
                break;
            }
        Held += n;
        WritePos = Buffer.data() + Held;
        if (lastTab >= 0) {
            HandOn(lastTab);
        } else if (Held == kCapacity) {
            Reset();
            Skipping = true;
            result = 0;
        }
    }
    return result;
}

void RecordStream::HandOn(int32_t lastTab)
{
    char* recordStart = nullptr;
    char* end = Buffer.data() + lastTab;
    for (ReadPos = Buffer.data(); ReadPos <= end; ++ReadPos) {
        char c = *ReadPos;
        if (c == '\t') {
            TablePos = 0;
            if (recordStart) {
                *ReadPos = '\0';
                if (Owner)
                    Owner->HandleRecord(recordStart);
                recordStart = nullptr;
            }
        } else if (c == '\n' || c == ' ') {
            // Line feeds and spaces pass unchanged but still use up a table position, which keeps
            // later bytes in step.
            ++TablePos;
        } else {
            if (TablePos >= ProtocolKey::kLength)
                TablePos %= ProtocolKey::kLength;
            c = static_cast<char>(ScrambleByte(static_cast<unsigned char>(c), Table[TablePos]));
            *ReadPos = c;
            ++TablePos;
            // Bytes before the first '&' are decoded but left out, and a stretch without '&' is
            // not handed on.
            if (c == '&' && !recordStart)
                recordStart = ReadPos;
        }
    }
    int32_t tail = Held - (lastTab + 1);
    std::memmove(Buffer.data(), end + 1, tail);
    Held = tail;
    ReadPos = Buffer.data();
    WritePos = Buffer.data() + Held;
}

}  // namespace pellor
