#pragma once
// The providers the game offers: Facebook, then Google. Apple's sign-in does not exist on the
// desktop, so no bridge of it is registered and its button stays hidden.

namespace platform::orlim {

// Registers the game's bridges with the account service; a second call adds nothing.
void InstallLoginBridges();

}  // namespace platform::orlim
