#pragma once
// A duplicate login: the social account the player signs in with is linked to another account
// than the device's. The account service cannot tell which of the two to keep; it asks the one
// registered resolver (cloud save registers it), which chooses, and finishes the choice once the
// account service has switched accounts or moved the link.

#include <string>

#include "host/core/counted.h"
#include "host/core/task.h"

namespace platform::orlim {

enum class ResolveDuplicateLoginResult { SelectClient = 0, SelectServer = 1, Error = 2 };

class IDuplicateLoginResolver : public host::Counted {
  public:
    // At registration the lower order wins.
    virtual int executeOrder() const = 0;
    // The game's screens can ask the player now.
    virtual bool IsReadyToResolve() = 0;
    // "client" is the device's account, "server" the account the social id is linked to.
    virtual host::Task<ResolveDuplicateLoginResult> Execute(std::string clientUserId,
                                                            std::string clientSessionKey,
                                                            std::string serverUserId,
                                                            std::string serverSessionKey) = 0;
    // Runs after the account service applied the choice; true when the choice is complete.
    virtual host::Task<bool> ProcessAfterResolve(ResolveDuplicateLoginResult result) = 0;
};

}  // namespace platform::orlim
