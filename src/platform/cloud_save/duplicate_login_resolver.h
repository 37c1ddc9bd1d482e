#pragma once
// Cloud save's answer to a duplicate login: the game's conflict resolver chooses between the
// device's save and the save of the account the social id is linked to; once the account service
// has applied the choice, the chosen save is put in place (the other account's on the device, or
// the device's on its own account, which now holds the link).

#include "platform/accounts/duplicate_login.h"

namespace platform::cloud_save {

class DuplicateLoginResolver : public orlim::IDuplicateLoginResolver {
  public:
    int executeOrder() const override { return 100; }
    bool IsReadyToResolve() override;
    host::Task<orlim::ResolveDuplicateLoginResult> Execute(std::string clientUserId,
                                                           std::string clientSessionKey,
                                                           std::string serverUserId,
                                                           std::string serverSessionKey) override;
    host::Task<bool> ProcessAfterResolve(orlim::ResolveDuplicateLoginResult result) override;
};

}  // namespace platform::cloud_save
