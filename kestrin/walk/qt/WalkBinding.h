#pragma once
// The automatic walk and the map graph bound to the program: prints go to
// the main window's output pane, steps go out on the session's connection,
// the clock is the main window's timer 1010.
#include "kestrin/walk/AutoPath.h"
#include "kestrin/walk/WebMap.h"

#include <functional>
#include <string>
#include <vector>

namespace kestrin {

class GameConnection;
class WalkWindow;

class WalkBinding : public AutoPath::Host {
public:
    static constexpr int kTimerId = 1010;

    // window: the main window while there is one, asked at every call.
    explicit WalkBinding(GameConnection& connection, std::function<WalkWindow*()> window = {})
        : connection_(connection), window_(std::move(window)), path_(*this)
    {
    }
    WalkWindow* Window() const { return window_ ? window_() : nullptr; }

    AutoPath& Path() { return path_; }
    // The map graph, read on the first call.
    const WebMap& Map();
    // The scene's stored room id when set, else its name.
    std::string CurrentRoomKey() const;
    int CurrentMapNode();

    // The place typed at the prompt: walks there, or stops at "stop".
    void WalkTo(const std::string& place);
    // Lets the map views follow the room and the walk.
    void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
    void Notify();
    // The scene's walk to an exit, when a scene is bound.
    std::function<void()> clearExitWalk;

    void Print(const std::string& gbkLine) override;
    void SendCommandLine(const std::string& gbkLine) override;
    bool SetTimer(int periodMs) override;
    void KillTimer() override;
    void ClearPendingExitWalk() override;
    bool ImagesHidden() const override;
    uint32_t NowMs() const override;
    std::string RoomsFile() const override;

private:
    GameConnection& connection_;
    std::function<WalkWindow*()> window_;
    AutoPath path_;
    WebMap map_;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace kestrin
