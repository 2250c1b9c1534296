// Scrambled bytes from the socket: framed, put through the ring, descrambled
// and handled by the session, in pieces as a socket would hand them over.
#include "fuzz/FuzzInput.h"
#include "fuzz/ImmediatePoster.h"
#include "kestrin/session/game/tests/RecordingSession.h"

#include <cstdint>
#include <memory>
#include <string>

using namespace kestrin;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t mode = in.Take<uint8_t>();
    const uint8_t pieceSize = in.Take<uint8_t>();
    const std::string stream = in.Rest();

    ImmediatePoster poster;
    auto session = std::make_unique<RecordingSession>();
    session->SetScrambleMode(mode & 1);
    session->SetUiPoster(&poster);
    const std::size_t step = pieceSize ? pieceSize : stream.size();
    for (std::size_t pos = 0; pos < stream.size(); pos += step) {
        std::string piece = stream.substr(pos, step);
        session->FeedBytes(piece.data(), piece.size());
    }
    session->SetUiPoster(nullptr);
    return 0;
}
