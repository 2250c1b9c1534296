#pragma once

namespace kestrin {

// Program-wide flags (0 or 1) that tie start-up, frames, the connection and the
// windows together; UI thread only.
extern int AppActive;
extern int SessionStarted;
extern int PreLoginRender;
extern int SceneEntered;
extern int ClientClosing;
extern int ManualReconnect;

}  // namespace kestrin
