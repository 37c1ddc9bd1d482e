#include "platform/accounts/facebook_login_bridge.h"

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "platform/accounts/protected_store.h"
#include "platform/accounts/social_graph.h"
#include "platform/accounts/social_sign_in.h"
#include "platform/config/backend_config.h"

namespace platform::orlim {

using foundation::Debugger;

FacebookLoginBridge::FacebookLoginBridge() = default;

FacebookLoginBridge::~FacebookLoginBridge() {
    tasks_.Close();
}

bool FacebookLoginBridge::IsReady() const {
    // The provider's client is there once its sign-in has an address.
    const SignInConfig* config = ServiceConfig<SignInConfig>::Instance().Record();
    return config && !config->url.empty();
}

const std::optional<FacebookLoginBridge::LoginInfo>& FacebookLoginBridge::Info() {
    if (!info_) info_ = ProtectedStore::Instance().GetRecord<LoginInfo>(kInfoKey);
    return info_;
}

void FacebookLoginBridge::SetInfo(LoginInfo info) {
    info_ = std::move(info);
    ProtectedStore::Instance().SetRecord(kInfoKey, *info_);
}

std::optional<std::string> FacebookLoginBridge::UniqueId() {
    if (const auto& info = Info()) return info->userId;
    Debugger::Verbose("FacebookLoginBridge's Info is null !!");
    return std::nullopt;
}

std::optional<std::string> FacebookLoginBridge::SocialToken() {
    if (const auto& info = Info()) return info->token;
    return std::nullopt;
}

void FacebookLoginBridge::Login(std::function<void(bool)> callback) {
    if (!callback) Debugger::LogAssert("callback is null");
    isProcessingLogin_ = true;
    onCompleteLogin_ = std::move(callback);
    if (Info()) {
        OnCompleteWithResult(true);
        return;
    }
    isCompleteFacebookLoginCallback_ = false;
    tasks_.Start(AskProvider());
}

host::Task<> FacebookLoginBridge::AskProvider() {
    std::optional<SignInResponse> signedIn;
    try {
        signedIn = co_await SocialSignIn::SignInWithPrompt(LoginBridgeType::FACEBOOK);
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("OrlimFacebook :: the sign-in failed : ") + error.what());
    }
    Debugger::Verbose("OrlimFacebook :: call FacebookLoginCallback !!");
    const bool underWay = isProcessingLogin_;
    isCompleteFacebookLoginCallback_ = true;
    if (!underWay) {
        Debugger::Verbose("OrlimFacebook :: FacebookLoginCallback :: has already failed by timeout");
        co_return;
    }
    if (!signedIn) {
        Debugger::Verbose("User cancelled login");
        OnCompleteWithResult(false);
        co_return;
    }
    Debugger::Verbose("FacebookLoginBridge _ UserId : " + signedIn->socialId);
    SetInfo({signedIn->token, signedIn->socialId, std::nullopt});
    OnCompleteWithResult(true);
}

void FacebookLoginBridge::OnCompleteWithResult(bool result) {
    Debugger::Verbose(std::string("OrlimFacebook :: OnCompleteWithResult !! : ") +
                      (result ? "True" : "False"));
    auto callback = std::move(onCompleteLogin_);
    onCompleteLogin_ = nullptr;
    isProcessingLogin_ = false;
    if (callback) callback(result);
}

void FacebookLoginBridge::Logout() {
    Debugger::Verbose("FacebookLoginBridge :: Logout !!");
    std::optional<std::string> token = SocialToken();
    Reset();
    if (token) SocialSignIn::ForgetToken(std::move(*token));
}

void FacebookLoginBridge::Reset() {
    Debugger::Verbose("FacebookLoginBridge :: Reset");
    info_.reset();
    if (foundation::StoredPreferences().HasKey(kInfoKey)) {
        Debugger::Verbose("Remove FacebookLoginBridge Info");
        ProtectedStore::Instance().Delete(kInfoKey);
    }
}

void FacebookLoginBridge::GetFriends(std::function<void(std::vector<std::string>)> callback) {
    const auto token = SocialToken();
    if (!token) {
        if (callback) callback({});
        return;
    }
    tasks_.Start(AskFriends(*token, std::move(callback)));
}

host::Task<> FacebookLoginBridge::AskFriends(std::string token,
                                             std::function<void(std::vector<std::string>)> callback) {
    std::vector<std::string> ids;
    try {
        const auto answer = co_await SocialGraph::Friends(std::move(token));
        if (answer && answer.record->result == "success") {
            for (const auto& person : answer.record->data)
                ids.push_back(person.id);
        } else {
            Debugger::Verbose("Facebook:API:me/friends error : " +
                              (answer ? answer.record->reason : std::string(ToString(answer.failure))));
        }
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("Facebook:API:me/friends error : ") + error.what());
    }
    if (callback) callback(std::move(ids));
}

}  // namespace platform::orlim
