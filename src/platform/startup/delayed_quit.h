#pragma once
// The orderly way out of the game: the pools are emptied, an empty scene takes over, the running
// scene is unloaded and, a frame after that, the app ends. A second request in the same run does
// nothing.

namespace platform {

class DelayedQuitHelper {
  public:
    static constexpr const char* kEmptySceneName = "empty";

    static void QuitApplication();
    static bool IsShuttingDown();
};

}  // namespace platform
