// Records of every kind, one after another, handled by the graphical
// client's session with its hooks recorded.
#include "fuzz/FuzzInput.h"
#include "kestrin/session/game/tests/RecordingSession.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    auto session = std::make_unique<RecordingSession>();
    for (const std::string& record : in.Pieces('\t'))
        session->Feed(record);
    // What the records left behind is used as the windows would.
    std::vector<int32_t> ids;
    for (const auto& entry : session->Objects())
        if (ids.size() < 8)
            ids.push_back(entry.first);
    for (int32_t id : ids) {
        session->SelectObject(id);
        session->GetSelectedObject();
        session->GetTargetObject();
        session->SendVerbToSelection("look");
        session->SendTrade(true, id);
    }
    if (session->Player()) {
        for (const auto& skill : session->Skills())
            session->BestSkillKind(session->Player(), skill.first.c_str());
    }
    session->RequestWho(1);
    session->RequestShopList(2);
    for (const auto& exit : session->CurrentRoom().Exits())
        session->CurrentRoom().FindExit(exit->GetString("id"));
    return 0;
}
