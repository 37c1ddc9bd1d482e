#include "platform/accounts/google_login_bridge.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "platform/accounts/google_sign_in.h"
#include "platform/accounts/protected_store.h"
#include "platform/accounts/social_sign_in.h"

namespace platform::orlim {

using foundation::Debugger;

bool GoogleLoginBridge::IsCurrentPlatformSupported() const {
    return GoogleSignIn::Instance().IsCurrentPlatformSupported();
}

const std::optional<GoogleLoginBridge::LoginInfo>& GoogleLoginBridge::Info() {
    if (!info_) info_ = ProtectedStore::Instance().GetRecord<LoginInfo>(kInfoKey);
    return info_;
}

void GoogleLoginBridge::SetInfo(LoginInfo info) {
    info_ = std::move(info);
    ProtectedStore::Instance().SetRecord(kInfoKey, *info_);
}

std::optional<std::string> GoogleLoginBridge::UniqueId() {
    if (const auto& info = Info()) return info->id;
    Debugger::Verbose("GoogleLoginBridge's Info is null !!");
    return std::nullopt;
}

std::optional<std::string> GoogleLoginBridge::SocialToken() {
    if (const auto& info = Info()) return info->idToken;
    return std::nullopt;
}

void GoogleLoginBridge::Login(std::function<void(bool)> callback) {
    auto& signIn = GoogleSignIn::Instance();
    signIn.SetDebugMode(true);
    if (!callback) Debugger::LogAssert("callback is null");
    if (Info()) {
        if (callback) callback(true);
        return;
    }
    signIn.SignIn([this, callback = std::move(callback)](GoogleSignIn::Result result) {
        if (result.state != GoogleSignIn::Result::STATE::SUCCEED) {
            if (callback) callback(false);
            return;
        }
        auto& wrapper = GoogleSignIn::Instance();
        LoginInfo info{wrapper.Email(), wrapper.Id(), wrapper.IdToken(), wrapper.ServerAuthCode(),
                       wrapper.DisplayName()};
        Debugger::Verbose("GoogleSignIn::Login::email " + info.email);
        Debugger::Verbose("GoogleSignIn::Login::id " + info.id);
        Debugger::Verbose("GoogleSignIn::Login::displayName " + info.displayName);
        SetInfo(std::move(info));
        if (callback) callback(true);
    });
}

void GoogleLoginBridge::Logout() {
    Debugger::Verbose("GoogleLoginBridge :: Logout !!");
    std::optional<std::string> token = SocialToken();
    Reset();
    if (token) SocialSignIn::ForgetToken(std::move(*token));
    GoogleSignIn::Instance().SignOut();
}

void GoogleLoginBridge::Reset() {
    Debugger::Verbose("GoogleLoginBridge :: Reset");
    info_.reset();
    if (foundation::StoredPreferences().HasKey(kInfoKey)) {
        Debugger::Verbose("Remove GoogleLoginBridge Info");
        ProtectedStore::Instance().Delete(kInfoKey);
    }
}

}  // namespace platform::orlim
