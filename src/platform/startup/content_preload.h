#pragma once
// The sprite atlases without the first frame waiting for them: the few the splash draws load at
// once, every other one decodes on a thread of its own while the opening plays, and joins the
// app's sprite library on the main thread when all are done. The director waits for that before
// anything else is built.

#include <string>
#include <vector>

namespace host {
class App;
}

namespace platform {

class ContentPreload {
  public:
    // Before the first use of the prefab library. `first` names atlases by file name without
    // extension ("startup"); a preload already started is left alone.
    static void Start(host::App& app, std::vector<std::string> first);
    // True once every atlas is in, or when no preload was started.
    static bool IsReady();
};

}  // namespace platform
