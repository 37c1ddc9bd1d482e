#pragma once
// A social provider as the account service sees it: its type, whether it can sign in now, the
// provider's id of the signed-in player, and sign-in and sign-out. A bridge keeps the outcome of
// a sign-in on the device, so later sign-ins answer at once; `Login` calls its callback exactly
// once. The game registers one bridge per provider it offers (`OrlimHelper::AddLoginBridge`).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/core/counted.h"
#include "platform/accounts/orlim_types.h"

namespace platform::orlim {

class LoginBridge : public host::Counted {
  public:
    virtual const std::string& BridgeName() const = 0;
    // The provider's client can be used now.
    virtual bool IsReady() const = 0;
    virtual bool IsCurrentPlatformSupported() const = 0;
    virtual LoginBridgeType Type() const = 0;
    // The provider's id of the signed-in player; none before a sign-in.
    virtual std::optional<std::string> UniqueId() = 0;
    // The token with which the provider vouches for `UniqueId`; none before a sign-in.
    virtual std::optional<std::string> SocialToken() = 0;
    virtual void Login(std::function<void(bool)> callback) = 0;
    virtual void Logout() = 0;
    // Forgets the sign-in kept on the device.
    virtual void Reset() = 0;
    virtual std::string GetDisplayName() { return "Unknown"; }
    // The friends' provider ids; the callback is called once.
    virtual void GetFriends(std::function<void(std::vector<std::string>)> callback) {
        if (callback) callback({});
    }
    virtual std::string GetAccessToken() { return {}; }

    void SetCustomBridgeName(std::string name) { SetBridgeName(std::move(name)); }
    // Ends the bridge's routines under way (they keep it alive while they wait).
    virtual void CloseTasks() {}

  protected:
    LoginBridge() = default;
    virtual void SetBridgeName(std::string name) = 0;
};

}  // namespace platform::orlim
