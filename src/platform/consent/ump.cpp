/*
 * Asks the installed consent service for an answer under a time limit, and supplies the game's own
 * service and form window. Both public requests go through Ask, which races the service against
 * Watch and tells the listeners the result. In the game's own service, Load must settle the status
 * before Show can go on; the form then stores the player's choice, and ShowForm reads the stored
 * values back to make its result. The service and the signal live in UmpState, an app service,
 * while the open form is found by its node name in the persistent scene.
 */
#include "platform/consent/ump.h"

#include <fmt/format.h>

#include <utility>

#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/completion.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "platform/consent/cmp_data.h"
#include "platform/consent/consent_screen.h"
#include "platform/core/platform.h"

namespace platform::consent {
namespace {

using foundation::Debugger;

// ShowForm gives the node this name and ConsentForm::Current looks for it, so both must use the
// same one.
constexpr const char* kFormNode = "ConsentForm";
// The form's own number in the framework's values, and its version.
constexpr int kHouseCmpId = 1;
constexpr int kHouseCmpVersion = 1;
constexpr int kPolicyVersion = 4;
// The vendors the game works with: the house-ad network and the game's own analytics.
constexpr int kVendorCount = 2;
constexpr int kPurposeCount = 10;

struct UmpState {
    std::shared_ptr<IUmpConsent> consent;
    host::Signal<const UmpResult&> onChangeConsent;
};
UmpState& State() {
    return host::App::Get().Service<UmpState>();
}

// An empty outer optional means Collect stored no answer; an empty inner one means the service
// answered with nothing.
struct Outcome {
    std::optional<std::optional<UmpResult>> answer;
    std::exception_ptr error;
};

// Keeps a failure in `outcome` for Ask to rethrow after the race. Cancellation is caught first and
// passed on, or the catch-all below would record it as a service error.
host::Task<> Collect(std::shared_ptr<IUmpConsent> consent, bool again, std::shared_ptr<Outcome> outcome) {
    try {
        outcome->answer = again ? co_await consent->ShowAgain() : co_await consent->Show();
    } catch (const host::Cancelled&) {
        throw;
    } catch (...) {
        outcome->error = std::current_exception();
    }
}

// Ends once the service has been silent, or its form on screen, for longer than allowed.
host::Task<> Watch(std::shared_ptr<IUmpConsent> consent) {
    // Two separate clocks, neither reset when the form comes or goes. With 4 s of silence, 30 s of
    // form and 6 s more of silence, the watch ends because silence has reached 10 s.
    double silent = 0;
    double showing = 0;
    double last = host::App::Get().Time().realTime;
    while (silent < UmpHelper::kSilenceSeconds && showing < UmpHelper::kFormSeconds) {
        co_await host::NextFrame();
        const double now = host::App::Get().Time().realTime;
        (consent->IsShowingForm() ? showing : silent) += now - last;
        last = now;
    }
}

host::Task<UmpResult> Ask(bool again) {
    // This copy keeps the service alive through the wait even if SetUmpConsent installs another
    // meanwhile.
    const std::shared_ptr<IUmpConsent> consent = State().consent;
    // Returns before the race, so the listeners are not told of this result.
    if (!consent) co_return UmpResult{UmpStatusType::NoInstance, "IUmpConsent impl does not exist"};
    auto outcome = std::make_shared<Outcome>();
    std::vector<host::Task<>> tasks;
    tasks.push_back(Collect(consent, again, outcome));
    tasks.push_back(Watch(consent));
    // The index follows the order of the pushes above: 0 is the answer, 1 the time limit.
    const std::size_t first = co_await host::WhenAny(std::move(tasks));
    UmpResult result;
    if (first == 1) {
        // Taken down, so that no form outlives its step.
        if (auto* form = ConsentForm::Current()) form->GetNode().Destroy();
        result = {UmpStatusType::ShowError, again ? "umpConsent.ShowAgain() did not answer in time"
                                                  : "umpConsent.Show() did not answer in time"};
    } else if (outcome->error) {
        std::rethrow_exception(outcome->error);
    } else if (outcome->answer && *outcome->answer) {
        result = **outcome->answer;
    } else {
        result = {UmpStatusType::ShowError,
                  again ? "umpConsent.ShowAgain() result is null" : "umpConsent.Show() result is null"};
    }
    // Listeners hear the result before the caller gets it. A rethrown service error leaves above
    // and does not reach them.
    State().onChangeConsent.Emit(result);
    co_return result;
}

std::string Repeat(char c, int count) {
    return std::string(static_cast<std::size_t>(count), c);
}

}  // namespace

// The names must stay in the enum's order, as the value is the index: ReadyToShow is 7 and takes
// the eighth name. A value outside 0 to 9 would read past the table.
std::string_view ToString(UmpStatusType status) noexcept {
    static constexpr std::string_view kNames[] = {"NoInstance", "BeforeLoad",  "UpdateError", "LoadError",
                                                  "ShowError",  "NotRequired", "Obtained",    "ReadyToShow",
                                                  "Agreed",     "Rejected"};
    return kNames[static_cast<int>(status)];
}

bool UmpHelper::UmpImplemented() {
    return State().consent != nullptr;
}

void UmpHelper::SetUmpConsent(std::shared_ptr<IUmpConsent> consent) {
    Debugger::Assert(consent != nullptr, "UmpHelper.SetUmpConsent consent is null");
    State().consent = std::move(consent);
}

host::Task<UmpResult> UmpHelper::ShowConsent() {
    return Ask(false);
}

host::Task<UmpResult> UmpHelper::ShowConsentAgain() {
    return Ask(true);
}

host::Signal<const UmpResult&>& UmpHelper::OnChangeConsent() {
    return State().onChangeConsent;
}

// ---- the game's own form

void HouseUmpConsent::Load() {
    Debugger::Verbose("Consent information updated.");
    // The need for consent is tested first, so a stored choice does not matter where none is
    // needed.
    if (!Platform::IsNeedTargetingAdsAgree()) {
        Debugger::Verbose("ConsentStatus is NotRequired");
        status_ = UmpStatusType::NotRequired;
        message_ = "ConsentStatus is NotRequired";
    } else if (!CMPDataAccess::GetTCString().empty()) {
        Debugger::Verbose("ConsentStatus is Obtained");
        status_ = UmpStatusType::Obtained;
        message_ = "ConsentStatus is Obtained";
    } else {
        Debugger::Verbose("Load the initial consent request form for the user.");
        // No message is set, because Show opens the form in this state instead of returning the
        // stored message.
        status_ = UmpStatusType::ReadyToShow;
    }
}

// The coroutine holds a shared pointer to the service while it waits, so the object must itself be
// owned by a shared_ptr.
host::Task<std::optional<UmpResult>> HouseUmpConsent::Show() {
    return ShowWhenLoaded(shared_from_this());
}

host::Task<std::optional<UmpResult>> HouseUmpConsent::ShowWhenLoaded(std::shared_ptr<HouseUmpConsent> self) {
    if (self->status_ == UmpStatusType::BeforeLoad) {
        // Asked before the start-up's preparation: waits for it (UmpHelper bounds the wait).
        HouseUmpConsent* consent = self.get();
        co_await host::WaitUntil([consent] { return consent->status_ != UmpStatusType::BeforeLoad; });
    }
    if (self->status_ != UmpStatusType::ReadyToShow) co_return UmpResult{self->status_, self->message_};
    co_return co_await ShowForm(false);
}

host::Task<std::optional<UmpResult>> HouseUmpConsent::ShowAgain() {
    return ShowAgainAsync();
}

// Uses neither the loaded status nor the stored choice, so it opens the form for a player who has
// already answered and does not wait for Load.
host::Task<std::optional<UmpResult>> HouseUmpConsent::ShowAgainAsync() {
    Debugger::Verbose("Consent information updated.");
    if (!Platform::IsNeedTargetingAdsAgree()) {
        Debugger::Verbose("ConsentStatus is NotRequired");
        co_return UmpResult{UmpStatusType::NotRequired, "ConsentStatus is NotRequired"};
    }
    Debugger::Verbose("Load the initial consent request form for the user.");
    co_return co_await ShowForm(true);
}

bool HouseUmpConsent::IsShowingForm() const {
    return ConsentForm::Current() != nullptr;
}

host::Task<std::optional<UmpResult>> HouseUmpConsent::ShowForm(bool again) {
    host::Node* node = ShowOverLock(kPrefab, kFormNode);
    auto* form = node ? node->GetComponent<ConsentForm>() : nullptr;
    if (!form) {
        Debugger::Verbose("ConsentForm.Show .. error : the consent form does not load");
        co_return UmpResult{UmpStatusType::ShowError, "the consent form does not load"};
    }
    if (again) form->TakeBackKey();
    // The node may be destroyed during the wait, by its own answer or by Ask's time limit, so a
    // handle is watched instead of the raw pointer.
    const host::Handle<ConsentForm> handle(form);
    co_await host::WaitUntil([handle] { return !handle || handle->Answered(); });
    Debugger::Verbose("Show success");
    // The result comes from the store, not from the button pressed. A player who agreed before,
    // reopens the form and leaves with the back key still gets Agreed.
    if (CMPDataAccess::IsAgreed()) co_return UmpResult{UmpStatusType::Agreed, "Agreed"};
    co_return UmpResult{UmpStatusType::Rejected, "Reject"};
}

void HouseUmpConsent::StoreChoice(bool consented) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt("IABTCF_CmpSdkID", kHouseCmpId);
    prefs.SetInt("IABTCF_CmpSdkVersion", kHouseCmpVersion);
    prefs.SetInt("IABTCF_PolicyVersion", kPolicyVersion);
    prefs.SetInt("IABTCF_gdprApplies", 1);
    prefs.SetInt("IABTCF_PurposeOneTreatment", 0);
    prefs.SetInt("IABTCF_UseNonStandardTexts", 0);
    // Consent gives the vendors "11" and the purposes ten ones; refusal gives zeros of the same
    // lengths. The legitimate interests are zeros either way.
    const char mark = consented ? '1' : '0';
    prefs.SetString("IABTCF_VendorConsents", Repeat(mark, kVendorCount));
    prefs.SetString("IABTCF_PurposeConsents", Repeat(mark, kPurposeCount));
    prefs.SetString("IABTCF_VendorLegitimateInterests", Repeat('0', kVendorCount));
    prefs.SetString("IABTCF_PurposeLegitimateInterests", Repeat('0', kPurposeCount));
    prefs.SetString("IABTCF_SpecialFeaturesOptIns", "00");
    // The choice in short, with the day it was made: the form's own record, not a framework
    // string that others could decode.
    prefs.SetString("IABTCF_TCString", fmt::format("GF{}.{}.{}", kHouseCmpVersion, consented ? "C" : "R",
                                                   host::DateTime::UtcNow().Format("yyyyMMdd")));
    // A refusal also leaves a non-empty IABTCF_TCString ("GF1.R." and the day), so the next Load
    // finds an obtained choice and Show does not ask again.
    prefs.Save();
}

// ---- the form's window

ConsentForm* ConsentForm::Current() {
    auto* scenes = host::SceneManager::Current();
    if (!scenes) return nullptr;
    for (auto* root : scenes->PersistentScene().Roots()) {
        if (root->name != kFormNode) continue;
        // An answered form may still be among the roots while it is being destroyed, so it is
        // passed over.
        if (auto* form = root->GetComponent<ConsentForm>(); form && !form->answered_) return form;
    }
    return nullptr;
}

void ConsentForm::OnClickConsent() {
    Answer(true);
}

void ConsentForm::OnClickDoNotConsent() {
    Answer(false);
}

void ConsentForm::TakeBackKey() {
    // The flag prevents a second registration and tells OnDestroy that there is a listener to
    // remove.
    if (takesBackKey_) return;
    takesBackKey_ = true;
    foundation::EscapeButtonHandler::Instance().PushListener(*this);
}

void ConsentForm::OnEscape() {
    Answer(std::nullopt);
}

void ConsentForm::Answer(std::optional<bool> consented) {
    if (answered_) return;
    // Stored before answered_ is set, so whoever sees Answered() finds the choice in place. The
    // back key brings no value and stores nothing; a second press stops at the test above.
    if (consented) HouseUmpConsent::StoreChoice(*consented);
    answered_ = true;
    GetNode().Destroy();
}

void ConsentForm::OnDestroy() {
    // Ends ShowForm's wait when the window is taken down without an answer.
    answered_ = true;
    // Also on the app's way out, when the back key's service may have gone before the scenes.
    if (std::exchange(takesBackKey_, false) && host::App::Exists())
        if (auto* escape = host::App::Get().FindService<foundation::EscapeButtonHandler>())
            escape->RemoveListener(*this);
}

// ---- shared by the consent screens

host::Node* ShowOverLock(std::string_view prefab, std::string_view name) {
    auto* scenes = host::SceneManager::Current();
    if (!scenes) return nullptr;
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node = library.Instantiate(prefab, nullptr, &errors);
    // Errors are logged even when a node was made.
    for (const auto& error : errors)
        host::LogError("Consent", "{}", error.ToString());
    if (!node) return nullptr;
    node->name = std::string(name);
    node->AddComponent<foundation::AboveScreenLock>();
    // Moves the node to where ConsentForm::Current searches, and keeps a scene change from
    // removing a form that is still awaited.
    scenes->KeepAcrossLoads(*node);
    return node.Get();
}

void RegisterConsentFormComponents(host::prefab::Registry& registry) {
    // The form prefab's buttons reach the two answers through these action names.
    registry.Add<ConsentForm>("ConsentForm")
        .Action("OnClickConsent", [](ConsentForm& form) { form.OnClickConsent(); })
        .Action("OnClickDoNotConsent", [](ConsentForm& form) { form.OnClickDoNotConsent(); });
}

}  // namespace platform::consent
