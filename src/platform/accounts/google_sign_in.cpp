#include "platform/accounts/google_sign_in.h"

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/accounts/social_sign_in.h"

namespace platform::orlim {
namespace {

using foundation::Debugger;

struct SignInHolder {
    SignInHolder() {
        auto desktop = host::MakeRef<GoogleSignInDesktop>();
        signIn = host::MakeRef<GoogleSignIn>(desktop);
        desktop->SetOwner(signIn.Get());
    }
    // The waiting routines keep their objects alive, so the app's end closes them.
    ~SignInHolder() { signIn->CloseTasks(); }
    host::Ref<GoogleSignIn> signIn;
};

}  // namespace

GoogleSignIn& GoogleSignIn::Instance() {
    return *host::App::Get().Service<SignInHolder>().signIn;
}

GoogleSignIn::GoogleSignIn(host::Ref<Interface> platform) : interface_(std::move(platform)) {
    Debugger::Verbose("GoogleSignIn::OnInitialize");
}

GoogleSignIn::~GoogleSignIn() {
    tasks_.Close();
}

void GoogleSignIn::CloseTasks() {
    tasks_.Close();
    interface_->CloseTasks();
}

void GoogleSignIn::SignIn(std::function<void(Result)> callback) {
    Debugger::Verbose("GoogleSignIn::SignIn");
    tasks_.Start(CoSignIn(std::move(callback)));
}

host::Task<> GoogleSignIn::CoSignIn(std::function<void(Result)> callback) {
    Debugger::Verbose("GoogleSignIn::CoSignIn");
    // Connecting before the call: an implementation may report within it.
    isConnecting_ = true;
    interface_->SignIn();
    co_await host::WaitUntil([this] { return !isConnecting_; });
    const Result result = GetResult();
    if (callback) callback(result);
}

GoogleSignIn::Result GoogleSignIn::GetResult() const {
    Debugger::Verbose("GoogleSignIn::GetResult");
    if (!error_) {
        Debugger::Verbose("GoogleSignIn::GetResult::Success");
        return {Result::STATE::SUCCEED, {}};
    }
    if (*error_ == kUserCancel) {
        Debugger::Verbose("GoogleSignIn::GetResult::CANCEL");
        return {Result::STATE::CANCEL, *error_};
    }
    Debugger::Verbose("GoogleSignIn::GetResult::FAILED : " + *error_);
    return {Result::STATE::FAILED, *error_};
}

void GoogleSignIn::OnSignInSuccessed() {
    Debugger::Verbose("GoogleSignIn::OnSignInSuccessed");
    error_.reset();
    isConnecting_ = false;
}

void GoogleSignIn::OnSignInFailed(std::string message) {
    Debugger::Verbose("GoogleSignIn::OnSignInFailed");
    error_ = std::move(message);
    isConnecting_ = false;
}

void GoogleSignIn::OnSignInUserCancel() {
    Debugger::Verbose("GoogleSignIn::OnSignInUserCancel");
    isConnecting_ = false;
    error_ = kUserCancel;
}

void GoogleSignIn::SignOut() {
    Debugger::Verbose("GoogleSignIn::SignOut");
    interface_->SignOut();
}

void GoogleSignIn::SetDebugMode(bool isEnable) {
    Debugger::Verbose("GoogleSignIn::SetDebugMode");
    interface_->SetDebugMode(isEnable);
}

// ---- the desktop's sign-in

GoogleSignInDesktop::~GoogleSignInDesktop() {
    tasks_.Close();
}

void GoogleSignInDesktop::SignIn() {
    tasks_.Start(Run());
}

host::Task<> GoogleSignInDesktop::Run() {
    std::optional<SignInResponse> signedIn;
    bool failed = false;
    try {
        // The prompt answers none when the player cancels; a service that refuses or cannot be
        // reached is a failure.
        auto& hooks = SocialSignInHooks::Instance();
        std::optional<std::string> name;
        if (hooks.askName) name = co_await hooks.askName(LoginBridgeType::GOOGLE);
        if (name && !name->empty()) {
            const auto answer = co_await SocialSignIn::SignIn({"GOOGLE", *name});
            if (answer && answer.record->result == "success" && !answer.record->token.empty())
                signedIn = answer.record;
            else
                failed = true;
        }
    } catch (const std::exception& error) {
        Debugger::Verbose(std::string("GoogleSignInDesktop :: ") + error.what());
        failed = true;
    }
    if (!owner_) co_return;
    if (signedIn) {
        id_ = signedIn->socialId;
        idToken_ = signedIn->token;
        displayName_ = signedIn->displayName;
        email_.clear();
        owner_->OnSignInSuccessed();
    } else if (failed) {
        owner_->OnSignInFailed("The sign-in did not succeed");
    } else {
        owner_->OnSignInUserCancel();
    }
}

void GoogleSignInDesktop::SignOut() {
    // The bridge ends the token it kept; here only the last sign-in is forgotten.
    idToken_.clear();
    id_.clear();
    displayName_.clear();
}

void GoogleSignInMock::SignIn() {
    Debugger::Verbose("GoogleSignInMock::SignIn (print log only)");
}
void GoogleSignInMock::SignOut() {
    Debugger::Verbose("GoogleSignInMock::SignOut (print log only)");
}
void GoogleSignInMock::SetDebugMode(bool) {
    Debugger::Verbose("GoogleSignInMock::SetDebugMode (print log only)");
}

}  // namespace platform::orlim
