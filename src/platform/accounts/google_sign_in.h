#pragma once
// The Google sign-in under the bridge: `GoogleSignIn::Instance()` starts a sign-in on its
// platform implementation, waits frame by frame until the implementation reports back through one
// of its three reports (`OnSignInSuccessed`, `OnSignInFailed`, `OnSignInUserCancel`), and hands
// the result to the caller. The desktop implementation asks the in-game prompt and the sign-in
// service; the mock only logs. An implementation reports exactly once per `SignIn`.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/core/counted.h"
#include "host/core/task.h"

namespace platform::orlim {

class GoogleSignIn : public host::Counted {
  public:
    struct Result {
        enum class STATE { SUCCEED = 0, CANCEL = 1, FAILED = 2 };
        STATE state = STATE::FAILED;
        std::string message;
    };

    // The platform's side of the sign-in.
    class Interface : public host::Counted {
      public:
        // Ends the routines under way.
        virtual void CloseTasks() {}
        virtual std::string Email() = 0;
        virtual std::string Id() = 0;
        virtual std::string IdToken() = 0;
        virtual std::string ServerAuthCode() = 0;
        virtual std::string DisplayName() = 0;
        virtual void SignIn() = 0;
        virtual void SignOut() = 0;
        virtual void SetDebugMode(bool isEnable) = 0;
    };

    static constexpr const char* kUserCancel = "User Cancel";

    // Made on first use with the desktop implementation; lives for the app.
    static GoogleSignIn& Instance();
    explicit GoogleSignIn(host::Ref<Interface> platform);
    ~GoogleSignIn() override;
    void CloseTasks();

    bool IsConnecting() const noexcept { return isConnecting_; }
    const std::optional<std::string>& Error() const noexcept { return error_; }
    bool IsSignIn() const noexcept { return !error_ || error_->empty(); }
    bool IsCurrentPlatformSupported() const noexcept { return true; }
    std::string Email() { return interface_->Email(); }
    std::string Id() { return interface_->Id(); }
    std::string IdToken() { return interface_->IdToken(); }
    std::string ServerAuthCode() { return interface_->ServerAuthCode(); }
    std::string DisplayName() { return interface_->DisplayName(); }

    void SignIn(std::function<void(Result)> callback);
    void SignOut();
    void SetDebugMode(bool isEnable);
    Result GetResult() const;

    // The implementation's reports.
    void OnSignInSuccessed();
    void OnSignInFailed(std::string message);
    void OnSignInUserCancel();

  private:
    host::Task<> CoSignIn(std::function<void(Result)> callback);

    host::Ref<Interface> interface_;
    bool isConnecting_ = false;
    std::optional<std::string> error_;
    host::TaskScope tasks_{"GoogleSignIn"};
};

// Signs in through the in-game prompt and the sign-in service, and reports to `owner`.
class GoogleSignInDesktop : public GoogleSignIn::Interface {
  public:
    explicit GoogleSignInDesktop(GoogleSignIn* owner = nullptr) : owner_(owner) {}
    void SetOwner(GoogleSignIn* owner) { owner_ = owner; }
    ~GoogleSignInDesktop() override;

    std::string Email() override { return email_; }
    std::string Id() override { return id_; }
    std::string IdToken() override { return idToken_; }
    std::string ServerAuthCode() override { return {}; }
    std::string DisplayName() override { return displayName_; }
    void SignIn() override;
    void SignOut() override;
    void SetDebugMode(bool isEnable) override { debugMode_ = isEnable; }
    void CloseTasks() override { tasks_.Close(); }

  private:
    host::Task<> Run();

    GoogleSignIn* owner_;
    std::string email_, id_, idToken_, displayName_;
    bool debugMode_ = false;
    host::TaskScope tasks_{"GoogleSignInDesktop"};
};

// Only logs.
class GoogleSignInMock : public GoogleSignIn::Interface {
  public:
    std::string Email() override { return {}; }
    std::string Id() override { return {}; }
    std::string IdToken() override { return {}; }
    std::string ServerAuthCode() override { return {}; }
    std::string DisplayName() override { return {}; }
    void SignIn() override;
    void SignOut() override;
    void SetDebugMode(bool isEnable) override;
};

}  // namespace platform::orlim
