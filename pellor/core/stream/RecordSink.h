#pragma once

namespace pellor {

// Receiver of the records cut from the server's stream. The text is
// zero-terminated in the stream's buffer and valid only during the call;
// the receiver must not feed or reset the stream from inside it.
class RecordSink {
public:
    virtual ~RecordSink() = default;
    virtual void HandleRecord(char* text) = 0;
};

}  // namespace pellor
