#pragma once
// The Facebook sign-in. The provider's id of the player and its token are kept sealed under
// "FB_LB_INFO" once a sign-in succeeds, so later sign-ins answer at once; `Logout` forgets them
// and ends the token. On the desktop the provider's sign-in is the in-game prompt for a name and
// the sign-in service behind it (`SocialSignIn`).

#include <optional>
#include <string>

#include "host/core/task.h"
#include "platform/accounts/login_bridge.h"

namespace platform::orlim {

class FacebookLoginBridge : public LoginBridge {
  public:
    static constexpr const char* kInfoKey = "FB_LB_INFO";

    struct LoginInfo {
        std::string token;
        std::string userId;
        std::optional<std::string> picture;
        template <class V>
        void Fields(V& v) {
            v("token", token);
            v("userId", userId);
            v("picture", picture);
        }
    };

    FacebookLoginBridge();
    ~FacebookLoginBridge() override;

    const std::string& BridgeName() const override { return bridgeName_; }
    bool IsReady() const override;
    bool IsCurrentPlatformSupported() const override { return true; }
    LoginBridgeType Type() const override { return LoginBridgeType::FACEBOOK; }
    std::optional<std::string> UniqueId() override;
    std::optional<std::string> SocialToken() override;
    void Login(std::function<void(bool)> callback) override;
    void Logout() override;
    void Reset() override;
    void GetFriends(std::function<void(std::vector<std::string>)> callback) override;
    void CloseTasks() override { tasks_.Close(); }

    // The record kept on the device; none before a sign-in.
    const std::optional<LoginInfo>& Info();
    bool IsProcessingLogin() const noexcept { return isProcessingLogin_; }

  protected:
    void SetBridgeName(std::string name) override { bridgeName_ = std::move(name); }

  private:
    void SetInfo(LoginInfo info);
    host::Task<> AskProvider();
    host::Task<> AskFriends(std::string token, std::function<void(std::vector<std::string>)> callback);
    void OnCompleteWithResult(bool result);

    std::string bridgeName_ = "FACEBOOK";
    std::optional<LoginInfo> info_;
    bool isProcessingLogin_ = false;
    bool isCompleteFacebookLoginCallback_ = true;
    std::function<void(bool)> onCompleteLogin_;
    host::TaskScope tasks_{"FacebookLoginBridge"};
};

}  // namespace platform::orlim
