#pragma once
// The Google sign-in, over `GoogleSignIn`. The account's id and its token are kept sealed under
// "GO_LB_INFO" once a sign-in succeeds, so later sign-ins answer at once; `Logout` forgets them,
// ends the token and signs the wrapper out.

#include <optional>
#include <string>

#include "platform/accounts/login_bridge.h"

namespace platform::orlim {

class GoogleLoginBridge : public LoginBridge {
  public:
    static constexpr const char* kInfoKey = "GO_LB_INFO";

    struct LoginInfo {
        std::string email;
        std::string id;
        std::string idToken;
        std::string serverAuthCode;
        std::string displayName;
        template <class V>
        void Fields(V& v) {
            v("email", email);
            v("id", id);
            v("idToken", idToken);
            v("serverAuthCode", serverAuthCode);
            v("displayName", displayName);
        }
    };

    const std::string& BridgeName() const override { return bridgeName_; }
    bool IsReady() const override { return true; }
    bool IsCurrentPlatformSupported() const override;
    LoginBridgeType Type() const override { return LoginBridgeType::GOOGLE; }
    std::optional<std::string> UniqueId() override;
    std::optional<std::string> SocialToken() override;
    void Login(std::function<void(bool)> callback) override;
    void Logout() override;
    void Reset() override;

    const std::optional<LoginInfo>& Info();

  protected:
    void SetBridgeName(std::string name) override { bridgeName_ = std::move(name); }

  private:
    void SetInfo(LoginInfo info);

    std::string bridgeName_ = "GOOGLE";
    std::optional<LoginInfo> info_;
};

}  // namespace platform::orlim
