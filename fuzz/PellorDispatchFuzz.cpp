// Records of every kind, one after another, handled by the text client's
// dispatcher over the recording host of its tests.
#include "fuzz/FuzzInput.h"
#include "pellor/core/dispatch/tests/DispatchFixture.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace pellor;

namespace {
class DispatchRun : public DispatchFixture {
public:
    void TestBody() override {}
    void Play(FuzzInput& in)
    {
        for (const std::string& record : in.Pieces('\t'))
            dispatcher.HandleRecord(record.c_str());
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    auto run = std::make_unique<DispatchRun>();
    run->Play(in);
    return 0;
}
