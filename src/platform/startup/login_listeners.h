#pragma once
// What the start does after every login the account service completes: the cloud-save sync under
// the screen lock, then the gifts waiting for the player. Installed once, before the start-up
// login; it listens for the rest of the run.

namespace platform {

void InstallLoginListeners();

}  // namespace platform
