#pragma once
// What the action menu asks of the console around it: the command paths, the
// channel, the output, and the UI thread that owns the menu.
#include <functional>
#include <string>

namespace pellor {

class ActionMenuHost {
public:
    virtual ~ActionMenuHost() = default;
    // Team-leader mode first hands the text on to the followers (whole, as
    // one command) unless it holds "!lead".
    virtual void ForwardToFollowers(const std::string& text, bool asServerLine) = 0;
    // "%I64d %s": the own id in front, to the server.
    virtual void SendCommand(const std::string& text) = 0;
    // The console's command interpreter, delay 0.
    virtual int ExecuteCommand(const std::string& text) = 0;
    virtual void SetChannel(const std::string& label, const std::string& verb) = 0;
    virtual void Print(const std::string& text) = 0;
    // Runs the call on the UI thread and waits for it (at once when already
    // there); false when the window is going away and nothing ran.
    virtual bool CallOnUiThread(const std::function<void()>& call) = 0;
};

}  // namespace pellor
