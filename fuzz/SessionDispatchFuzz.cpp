// Records of every kind, one after another, handled by the graphical
// client's session with its hooks recorded.
#include "fuzz/FuzzInput.h"
#include "kestrin/session/game/tests/RecordingSession.h"

#include <cstdint>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    auto session = std::make_unique<RecordingSession>();
    for (const std::string& record : in.Pieces('\t'))
        session->Feed(record);
    // What the records left behind is read as the windows would.
    session->GetSelectedObject();
    session->GetTargetObject();
    for (const auto& exit : session->CurrentRoom().Exits())
        session->CurrentRoom().FindExit(exit->GetString("id"));
    return 0;
}
