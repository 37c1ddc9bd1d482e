/*
 * Runs the consent steps on one root component, which shows a window from a prefab or hands over
 * to the installed consent form or the tracking prompt. Begin, BeginATT and the opt-out setting
 * each take the screen lock and end in FinishConsent, which releases it, destroys the root and
 * queues the waiting callback, so the next step gets a new root from Instance. BeginCmp differs:
 * it releases the lock itself and leaves the root standing. The root in use, the loaded settings
 * and the tracking prompt live in an app service, so the last two outlast any single root. Windows
 * store their own answers in the platform's consents and then emit onMainButton, which the root
 * turns into the end of the step or the tracking request.
 */
#include "platform/consent/consent_flow.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "foundation/config/profile.h"
#include "foundation/core/task_runner.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/app.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/bundles/dotted_version.h"
#include "platform/consent/consent_screen.h"
#include "platform/consent/ump.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"
#include "platform/promotion/promotion_hooks.h"
#include "ui/developer/developer_tools.h"

namespace platform::consent {
namespace {

using foundation::Debugger;

// Held apart from the root because FinishConsent destroys the root after a step: the settings stay
// loaded and the prompt stays installed for the next one. Only the root itself is held by a
// handle, which FinishConsent clears.
struct FlowState {
    host::Handle<QLConsentBehaviour> instance;
    std::optional<QLConsentSetting> setting;
    std::shared_ptr<ITrackingPrompt> prompt;
};
FlowState& State() {
    return host::App::Get().Service<FlowState>();
}

std::string_view StatusName(TrackingStatus status) {
    switch (status) {
        case TrackingStatus::RESTRICTED:
            return "RESTRICTED";
        case TrackingStatus::DENIED:
            return "DENIED";
        case TrackingStatus::AUTHORIZED:
            return "AUTHORIZED";
        // Leaves the switch for the shared return below, so a value outside the enum also reads as
        // NOT_DETERMINED.
        case TrackingStatus::NOT_DETERMINED:
            break;
    }
    return "NOT_DETERMINED";
}

// Goes through unsigned char because std::tolower is undefined for negative values other than EOF,
// which a plain char can hold for non-ASCII bytes.
std::string Lower(std::string_view text) {
    std::string lowered(text);
    for (auto& c : lowered)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lowered;
}

// The window prefabs, by type.
constexpr const char* kKR = "consent/consent_kr";
constexpr const char* kEU = "consent/consent_eu";
constexpr const char* kWorld = "consent/consent_world";
constexpr const char* kTargetingAds = "consent/consent_targeting_ads";
constexpr const char* kPrePrompt = "consent/att_pre_prompt";

// Logs the form results that ApplyFormResult did not take. The three failures carry a message
// worth printing; a status without a case of its own, such as Obtained from the opt-out path, is
// logged by name in the default branch.
void LogCmp(const char* step, const UmpResult& result) {
    switch (result.status) {
        case UmpStatusType::NoInstance:
        case UmpStatusType::UpdateError:
        case UmpStatusType::ShowError:
            Debugger::Verbose(fmt::format("{} :: {} : {}", step, ToString(result.status), result.message));
            break;
        case UmpStatusType::NotRequired:
            Debugger::Verbose(fmt::format("{} :: NotRequired", step));
            break;
        default:
            Debugger::Verbose(
                fmt::format("{} :: result type {} is not supported type", step, ToString(result.status)));
            break;
    }
}

// Agreed and refused forms set the targeting consent; a refusal is remembered for good.
bool ApplyFormResult(const UmpResult& result) {
    auto& platform = Platform::Instance();
    if (result.status == UmpStatusType::Agreed) {
        platform.SetTargetingAdsAgreed(true);
        return true;
    }
    if (result.status == UmpStatusType::Rejected) {
        platform.SetTargetingAdsAgreed(false);
        // The flag outlives this run, and CanShowATT reads it: after a refused form the tracking
        // prompt is not offered. A later agreement sets the targeting consent but does not clear
        // this flag.
        QLConsentBehaviour::SetGdprRejected(true);
        return true;
    }
    // False means that nothing was stored: the targeting consent keeps its earlier value and the
    // caller logs the result.
    return false;
}

}  // namespace

// ---- windows

void ConsentWindow::Start() {
    ConnectToggles();
    // Sets the button's first look. Later updates come from the watched toggles, so without this
    // call the button would keep the prefab's look until the first change.
    CheckToggleStatus();
}

void ConsentWindow::CheckToggleStatus() {
    const bool can = CanPressMainButton();
    // Each part is optional: the targeting ads window and the pre-prompt register no off and on
    // nodes, so those handles stay empty for them.
    if (buttonOff) buttonOff->SetActive(!can);
    if (buttonOn) buttonOn->SetActive(can);
    if (mainButton) mainButton->SetInteractable(can);
}

// Connects a toggle to the window. The extra action runs before the button is refreshed, so
// CanPressMainButton sees whatever that action changed. The connection is kept in subscriptions_,
// since the lambda uses this window.
void ConsentWindow::Watch(const host::Handle<host::controls::Toggle>& toggle,
                          std::function<void(bool)> changed) {
    if (!toggle) return;
    subscriptions_ += toggle->onValueChanged.Connect([this, changed = std::move(changed)](bool on) {
        if (changed) changed(on);
        CheckToggleStatus();
    });
}

// Puts the company's display name in place of each "{0}" in the label's present text. With the
// name "Acme", "{0} Terms" becomes "Acme Terms". The placeholder is gone afterwards, so a second
// call with another name would change nothing.
void ConsentWindow::Format(const host::Handle<host::text::Label>& label, const QLConsentSetting& setting) {
    if (!label) return;
    std::string text = label->GetText();
    for (std::size_t at = text.find("{0}"); at != std::string::npos; at = text.find("{0}", at))
        text.replace(at, 3, setting.companyDisplayName);
    label->SetText(text);
}

void ConsentKR::Initialize(const QLConsentSetting&) {
    for (auto* toggle : {tosToggle.Get(), privacyPolicyToggle.Get(), targetingAdsToggle.Get()})
        if (toggle) toggle->SetIsOn(false, false);
}

// The targeting ads toggle is not watched because it is optional here: CanPressMainButton asks for
// the terms and the privacy policy only.
void ConsentKR::ConnectToggles() {
    Watch(tosToggle);
    Watch(privacyPolicyToggle);
}

void ConsentKR::OnClickStartPlayingButton() {
    // Asked again at the press, so that a click arriving while the button is drawn off stores
    // nothing and does not end the step.
    if (!CanPressMainButton()) return;
    auto& platform = Platform::Instance();
    platform.SetTOSAgreed(true);
    // An unticked or missing toggle is stored as a refusal, not left undecided. Both consents are
    // stored before the signal, because the root's handler ends the step and destroys the window's
    // parent.
    platform.SetTargetingAdsAgreed(IsOn(targetingAdsToggle));
    onMainButton.Emit();
}

void ConsentEU::Initialize(const QLConsentSetting& setting) {
    for (auto* toggle : {termsOfServiceToggle.Get(), targetingAdsToggle.Get()})
        if (toggle) toggle->SetIsOn(false, false);
    Format(termsOfServiceCompanyLabel, setting);
    Format(personalCompanyLabel, setting);
}

void ConsentEU::ConnectToggles() {
    Watch(termsOfServiceToggle);
    Watch(targetingAdsToggle);
}

// Works as Korea's window does, but the terms toggle alone opens the button; ticking terms and
// leaving targeted ads off stores true and false.
void ConsentEU::OnClickStartPlayingButton() {
    if (!CanPressMainButton()) return;
    auto& platform = Platform::Instance();
    platform.SetTOSAgreed(true);
    platform.SetTargetingAdsAgreed(IsOn(targetingAdsToggle));
    onMainButton.Emit();
}

void ConsentWorld::Initialize(const QLConsentSetting& setting) {
    if (termsOfServiceToggle) termsOfServiceToggle->SetIsOn(false, false);
    Format(termsOfServiceLabel, setting);
}

void ConsentWorld::ConnectToggles() {
    Watch(termsOfServiceToggle);
}

void ConsentWorld::OnClickStartPlayingButton() {
    if (!CanPressMainButton()) return;
    Platform::Instance().SetTOSAgreed(true);  // the targeting consent stays as it is
    onMainButton.Emit();
}

void ConsentTargetingAds::Initialize(const QLConsentSetting& setting) {
    Format(termsOfServiceLabel, setting);
}

// Loads the stored consent into the toggle each time the window is shown, so the player starts
// from the present choice rather than from an unticked box.
void ConsentTargetingAds::Show() {
    if (targetingAdsToggle) targetingAdsToggle->SetIsOn(Platform::Instance().IsTargetingAdsAgreed(), false);
    ConsentWindow::Show();
}

void ConsentTargetingAds::ConnectToggles() {
    // Every change is stored at once, before the window is saved.
    Watch(targetingAdsToggle, [](bool on) { Platform::Instance().SetTargetingAdsAgreed(on); });
}

// Has nothing left to store, since the toggle's handler has already done it; the signal just ends
// the step.
void ConsentTargetingAds::OnClickSaveButton() {
    onMainButton.Emit();
}

// The signal makes the root ask for the system's prompt. The answer is queued for the main thread
// and not handled inside the call, so the window is still there to be hidden.
void ATTPrePrompt::OnClickContinue() {
    onMainButton.Emit();
    Hide();
}

// ---- the root

bool QLConsentBehaviour::HasInstance() {
    return static_cast<bool>(State().instance);
}

// Returns the root in use or builds one. If the prefab cannot be shown, a bare node takes its
// place, with the component that puts it above the screen lock and kept across scene loads, so a
// step can still run to its end and call back.
QLConsentBehaviour& QLConsentBehaviour::Instance() {
    auto& state = State();
    if (state.instance) return *state.instance;
    host::Node* node = ShowOverLock(kPrefab, kNodeName);
    if (!node) {
        Debugger::Assert(false, "QLConsentBehaviour.Instance resource is null");
        host::Ref<host::Node> bare = host::Node::Create(kNodeName);
        bare->AddComponent<foundation::AboveScreenLock>();
        if (auto* scenes = host::SceneManager::Current()) scenes->KeepAcrossLoads(*bare);
        node = bare.Get();
    }
    auto* behaviour = node->GetComponent<QLConsentBehaviour>();
    // A prefab without the component gets one added, so the reference returned is valid in each
    // case.
    if (!behaviour) behaviour = &node->AddComponent<QLConsentBehaviour>();
    state.instance = host::Handle<QLConsentBehaviour>(behaviour);
    // Loads the settings along with the root, so the first window does not have to.
    Setting();
    return *behaviour;
}

const QLConsentSetting& QLConsentBehaviour::Setting() {
    auto& state = State();
    if (!state.setting) state.setting = QLConsentSetting::Load();
    return *state.setting;
}

bool QLConsentBehaviour::IsGdprRejected() {
    return foundation::StoredPreferences().GetInt(IS_GDPR_REJECTED_KEY, 0) == 1;
}

void QLConsentBehaviour::SetGdprRejected(bool rejected) {
    auto& prefs = foundation::StoredPreferences();
    prefs.SetInt(IS_GDPR_REJECTED_KEY, rejected ? 1 : 0);
    // Saved at once, so the choice does not wait for a later save.
    prefs.Save();
}

void QLConsentBehaviour::SetTrackingPrompt(std::shared_ptr<ITrackingPrompt> prompt) {
    State().prompt = std::move(prompt);
}

ConsentWindow* QLConsentBehaviour::CurrentWindow() const {
    return window_ ? window_->GetComponent<ConsentWindow>() : nullptr;
}

// Instantiates the prefab under the root, fills it in, connects its main button and shows it, in
// that order, so the player never sees an unformatted label or presses a button nobody hears.
// Returns null if the prefab or its ConsentWindow is missing; callers must then go on without a
// window.
ConsentWindow* QLConsentBehaviour::ShowConsentWindow(WindowType type, std::string_view prefab) {
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node = library.Instantiate(prefab, &GetNode(), &errors);
    for (const auto& error : errors)
        host::LogError("Consent", "{}", error.ToString());
    auto* window = node ? node->GetComponent<ConsentWindow>() : nullptr;
    if (!window) {
        // Indexed by the value of WindowType, so the order must follow the enum: TargetingAds is 3
        // and gives "ShowTargetingAds". A new window type needs an entry here too.
        static constexpr const char* kShows[] = {"ShowTOSKR", "ShowTOSEU", "ShowTOSWorld", "ShowTargetingAds",
                                                 "ShowATT"};
        Debugger::Assert(
            false, fmt::format("QLConsentBehaviour.{} resource is null", kShows[static_cast<int>(type)]));
        // A prefab that loaded but has no ConsentWindow would otherwise stay under the root with
        // no way to close it.
        if (node) node->Destroy();
        return nullptr;
    }
    window_ = host::Handle<host::Node>(node.Get());
    window->Initialize(Setting());
    const host::Handle<QLConsentBehaviour> self(this);
    const bool prePrompt = type == WindowType::ATT;
    // The handler holds a handle, not a plain pointer, and does nothing once the root is gone. The
    // pre-prompt does not end the step as the other windows do: its button only leads on to the
    // tracking request.
    windowDone_ = window->onMainButton.Connect([self, prePrompt] {
        if (!self) return;
        if (prePrompt) {
            self->ShowATTAlert();
            return;
        }
        if (auto* shown = self->CurrentWindow()) shown->Hide();
        self->FinishConsent();
    });
    window->Show();
    return window;
}

void QLConsentBehaviour::StartWindowTimeLimit(double seconds, const char* what) {
    limits_.Start(EndAfter(host::Handle<QLConsentBehaviour>(this), seconds, what));
}

// Static, with its arguments taken by value, because the coroutine outlives the call that starts
// it: it must own its text and test the handle after the wait. A root that is gone or finished is
// left alone. Otherwise the step ends as if done, and its callback is queued, so whoever waits
// goes on.
host::Task<> QLConsentBehaviour::EndAfter(host::Handle<QLConsentBehaviour> self, double seconds,
                                          std::string what) {
    co_await host::Delay(seconds, host::TimeKind::Real);
    if (!self || self->finished_) co_return;
    Debugger::Warning(
        fmt::format("QLConsent : the {} had no answer in {} s; the start goes on", what, seconds));
    self->FinishConsent();
}

void QLConsentBehaviour::Begin(std::function<void()> callback) {
    foundation::ScreenLock::Lock();
    callback_ = std::move(callback);
    // Terms agreed in an earlier run end the step without a window; the callback is still queued,
    // so callers see the same path either way.
    if (Platform::Instance().IsTOSAgreed()) {
        FinishConsent();
        return;
    }
    const std::string region = NativeInterface::GetCurrentLocaleID();
    ConsentWindow* window = nullptr;
    // Looks for "KR" anywhere in the locale, with case: "ko_KR" matches at position 3, while "ko"
    // alone does not. This test comes first, so Korea's window wins even where targeted ads need
    // consent.
    if (region.find("KR") != std::string::npos) {
        window = ShowConsentWindow(WindowType::ConsentKR, kKR);
    } else if (Platform::IsNeedTargetingAdsAgree() && !UmpHelper::UmpImplemented()) {
        window = ShowConsentWindow(WindowType::ConsentEU, kEU);
    } else {
        // Also used where targeted ads need consent but a form is installed: the form asks about
        // targeting later, and this window leaves that consent untouched.
        window = ShowConsentWindow(WindowType::ConsentWorld, kWorld);
    }
    if (!window) {
        FinishConsent();  // a window that cannot show must not hold the start
        return;
    }
    StartWindowTimeLimit(kWindowSeconds, "terms window");
}

void QLConsentBehaviour::ShowOptOutAdsSetting(std::function<void()> callback) {
    foundation::ScreenLock::Lock();
    if (!UmpHelper::UmpImplemented()) {
        // Kept in the member for the window path only, where FinishConsent queues it. The form
        // path hands the callback to its coroutine instead and leaves the member empty.
        callback_ = std::move(callback);
        if (!ShowConsentWindow(WindowType::TargetingAds, kTargetingAds)) {
            FinishConsent();
            return;
        }
        StartWindowTimeLimit(kWindowSeconds, "targeting ads window");
        return;
    }
    Tasks().Start(ShowOptOutWithForm(std::move(callback)));
}

host::Task<> QLConsentBehaviour::ShowOptOutWithForm(std::function<void()> callback) {
    UmpResult result;
    try {
        result = co_await UmpHelper::ShowConsentAgain();
    } catch (const host::Cancelled&) {
        // Caught ahead of the general handler so that a cancelled task ends as cancelled and is
        // not taken for a ShowError answer.
        throw;
    } catch (const std::exception& error) {
        result = {UmpStatusType::ShowError, error.what()};
    }
    if (!ApplyFormResult(result)) LogCmp("ShowOptOutAdsSetting", result);
    // Called directly, before the root goes. FinishConsent does not call it a second time, as
    // callback_ was not set on this path.
    if (callback) callback();
    // The root's sky and shade would stay over the game and take every tap: it goes with the
    // lock it held.
    FinishConsent();
}

// Shows the form and stores its answer. With no form installed it returns before taking the lock.
// It does not call FinishConsent, so the root remains for the tracking step that follows.
host::Task<> QLConsentBehaviour::BeginCmp() {
    if (!UmpHelper::UmpImplemented()) co_return;
    foundation::ScreenLock::Lock();
    UmpResult result;
    try {
        result = co_await UmpHelper::ShowConsent();
    } catch (const host::Cancelled&) {
        throw;
    } catch (const std::exception& error) {
        // A service that throws instead of answering: the lock goes and the start goes on.
        result = {UmpStatusType::ShowError, error.what()};
    }
    if (!ApplyFormResult(result)) {
        // Obtained is an expected outcome here, with nothing new to store, so it gets its own line
        // instead of LogCmp's "not supported" one.
        if (result.status == UmpStatusType::Obtained)
            Debugger::Verbose("BeginCmp :: Obtained");
        else
            LogCmp("BeginCmp", result);
    }
    foundation::ScreenLock::Unlock();
}

void QLConsentBehaviour::BeginATT(std::function<void()> callback) {
    foundation::ScreenLock::Lock();
    callback_ = std::move(callback);
    if (CanShowATT()) {
        // Marks a real start-up step, so ShowATTAlert sets the prompt's time limit. A pre-prompt
        // opened from the developers' tab leaves it false and runs without one.
        trackingStep_ = true;
        ShowATT();
        return;
    }
    host::LogInfo("Consent", "ATT.BeginATT::Could not use ATT");
    FinishConsent();
}

// True only with a prompt on iOS, no refused form on record, and a system version that parses and
// is at least kATTVersion: "14.4" is turned down, "14.5" passes. The current authorization status
// is logged but does not decide.
bool QLConsentBehaviour::CanShowATT() const {
    const auto& prompt = State().prompt;
    if (!prompt || !prompt->IsIOS() || IsGdprRejected()) return false;
    const std::string current = prompt->OsVersion();
    host::LogInfo("Consent", "ATT.Begin : CanShowATT:: currentiOSVersion: {}, ATTVersion: {}", current,
                  kATTVersion);
    DottedVersion version("0.0");
    if (!DottedVersion::TryParse(current, version) || version < DottedVersion(kATTVersion)) return false;
    host::LogInfo("Consent", "ATT.Begin : Current authorization status: {}",
                  StatusName(prompt->CurrentStatus()));
    return true;
}

void QLConsentBehaviour::ShowATT() {
    // A player who installed an older version and updated since sees the pre-prompt first.
    const auto& prefs = foundation::StoredPreferences();
    // A missing install version counts as a first run. Installed as "1.0.0" and now running
    // "1.2.0" is an update and gets the pre-prompt; equal versions go straight to the system's
    // prompt, as does an update whose pre-prompt cannot be shown.
    const bool firstRun = !prefs.HasKey("InstallVersion") ||
                          prefs.GetString("InstallVersion") == NativeInterface::GetBundleVersion();
    if (!firstRun && ShowConsentWindow(WindowType::ATT, kPrePrompt)) {
        // The pre-prompt waits for the player as a window does; the system's prompt has its own
        // limit once it is asked for.
        StartWindowTimeLimit(kWindowSeconds, "tracking pre-prompt");
        return;
    }
    ShowATTAlert();
}

void QLConsentBehaviour::ShowATTAlert() {
    host::LogInfo("Consent", "ATT.ShowATTAlert : Requesting authorization...");
    const auto& prompt = State().prompt;
    if (!prompt) return;
    if (trackingStep_) {
        // The wait for the player's tap is over: the 60-second window limit gives way to the
        // 10-second one for the system's answer.
        limits_.Close();
        StartWindowTimeLimit(kPromptSeconds, "tracking prompt");
    }
    const host::Handle<QLConsentBehaviour> self(this);
    // Numbers each request so that a late answer to an earlier one is dropped: if request 2 has
    // been made, an answer carrying 1 no longer matches requestId_ and stores nothing.
    const int request = ++requestId_;
    prompt->Request([self, request](TrackingStatus status) {
        // The answer may come on another thread, and after the step gave up waiting.
        foundation::TaskRunner::Instance().QueueOnMainThread([self, request, status] {
            if (self && !self->finished_ && self->requestId_ == request)
                self->OnAuthorizationRequestDone(status);
        });
    });
}

// Only AUTHORIZED counts as agreement; the other three statuses are stored as false. The event
// carries the status in lower case, for example "authorized".
void QLConsentBehaviour::OnAuthorizationRequestDone(TrackingStatus status) {
    promotion::PromotionHooks::Instance().LogEvent("att_agree", {Lower(StatusName(status))});
    Platform::Instance().SetATTAgree(status == TrackingStatus::AUTHORIZED);
    FinishConsent();
}

// Replaces the window on screen with the one asked for, without a time limit. The old one is
// destroyed first so that two windows never stand on each other.
void QLConsentBehaviour::ShowWindow(WindowType type) {
    if (window_) window_->DestroyImmediate();
    window_ = {};
    switch (type) {
        case WindowType::ConsentKR:
            ShowConsentWindow(type, kKR);
            break;
        case WindowType::ConsentEU:
            // Follows the same rule as Begin: with a form installed, the world's window stands in
            // for the one that asks about targeted ads.
            if (UmpHelper::UmpImplemented()) {
                ShowConsentWindow(WindowType::ConsentWorld, kWorld);
            } else {
                ShowConsentWindow(type, kEU);
            }
            break;
        case WindowType::ConsentWorld:
            ShowConsentWindow(type, kWorld);
            break;
        case WindowType::TargetingAds:
            ShowConsentWindow(type, kTargetingAds);
            break;
        case WindowType::ATT:
            ShowConsentWindow(type, kPrePrompt);
            break;
        default:
            throw std::out_of_range("type");
    }
}

// The developers' tab comes and goes with the root, on a developer's device.
void QLConsentBehaviour::OnEnable() {
    if (!foundation::Profile::Instance().IsEnableCheat()) return;
    ui::CheatPadManager::Instance().AddCheatPadView(
        {QLConsentCheatView::kTabTitle, QLConsentCheatView::kViewName}, std::string(kNodeName));
}

void QLConsentBehaviour::OnDisable() {
    if (foundation::Profile::Instance().IsEnableCheat())
        ui::CheatPadManager::Instance().RemoveCheatPadView(std::string(kNodeName));
}

void QLConsentBehaviour::OnDestroy() {
    // The time limits hold the root; they go with it.
    limits_.Close();
}

// The single end of a step, reached from a button, a time limit, a tracking answer or a failed
// window. These can meet, so finished_ is set first and later calls return at once; the lock is
// released and the callback queued just once.
void QLConsentBehaviour::FinishConsent() {
    if (finished_) return;
    finished_ = true;
    limits_.Close();
    foundation::ScreenLock::Unlock();
    // Cleared before the node is destroyed, so that a step started afterwards builds a new root
    // instead of getting this finished one. The comparison keeps a root that is no longer the one
    // in use from dropping its successor.
    if (State().instance.Get() == this) State().instance = {};
    GetNode().Destroy();
    // Heard in a later frame, never inside this call.
    if (auto callback = std::exchange(callback_, nullptr))
        foundation::TaskRunner::Instance().QueueOnMainThread(std::move(callback));
}

// ---- the developers' tab

const std::vector<foundation::DeviceLanguage>& QLConsentCheatView::Languages() {
    using foundation::DeviceLanguage;
    // The order is the dropdown's order, and SelectLanguage turns an index back into a language
    // through it: index 2 is Chinese.
    static const std::vector<DeviceLanguage> kLanguages = {
        DeviceLanguage::English, DeviceLanguage::Japanese,   DeviceLanguage::Chinese,
        DeviceLanguage::German,  DeviceLanguage::Russian,    DeviceLanguage::French,
        DeviceLanguage::Spanish, DeviceLanguage::Portuguese, DeviceLanguage::Italian};
    return kLanguages;
}

namespace {
// The localisers of the consent screens on show.
std::vector<FindAndLocalizeAllText*> ConsentLocalizers() {
    std::vector<FindAndLocalizeAllText*> found;
    // Checked first because Instance would build a root, and merely opening the developers' tab
    // must not put one on screen.
    if (!QLConsentBehaviour::HasInstance()) return found;
    // Walks the whole tree under the root with a stack of its own, starting at the root node. The
    // pointers found are plain ones, so use them at once and do not keep them across frames.
    std::vector<host::Node*> open = {&QLConsentBehaviour::Instance().GetNode()};
    while (!open.empty()) {
        host::Node* node = open.back();
        open.pop_back();
        if (auto* localizer = node->GetComponent<FindAndLocalizeAllText>()) found.push_back(localizer);
        for (const auto& child : node->Children())
            open.push_back(child.Get());
    }
    return found;
}
}  // namespace

namespace {
void CloseCheatPanel() {
    auto& pad = ui::CheatPadManager::Instance();
    if (pad.IsActive()) pad.CloseCheatPad();
}
}  // namespace

// Fills the dropdown and selects the language the consent screens now use, or the device's
// language when no localiser is found. A language not in the list selects index 0, English.
void QLConsentCheatView::OnEnable() {
    auto* list = languageList.Get();
    if (!list) return;
    list->options.clear();
    for (const auto language : Languages())
        list->options.emplace_back(foundation::ToString(language));
    const auto localizers = ConsentLocalizers();
    const auto current = localizers.empty() ? foundation::CurrentDeviceLanguage()
                                            : localizers.front()->Manager().GetLanguage();
    const auto& languages = Languages();
    const auto at = std::find(languages.begin(), languages.end(), current);
    list->SetValue(at == languages.end() ? 0 : static_cast<int>(at - languages.begin()), false);
    // Connected after the value is set, so filling in the list cannot reach SelectLanguage, which
    // would close the panel as it opens.
    choice_ = list->onValueChanged.Connect([this](int index) { SelectLanguage(index); });
}

void QLConsentCheatView::OnDisable() {
    choice_ = {};
}

void QLConsentCheatView::SelectWindow(WindowType type) {
    QLConsentBehaviour::Instance().ShowWindow(type);
    CloseCheatPanel();
}

void QLConsentCheatView::SelectLanguage(int index) {
    const auto& languages = Languages();
    // Guards the lookup below against an index outside the list, such as -1 for no selection.
    if (index < 0 || index >= static_cast<int>(languages.size())) return;
    for (auto* localizer : ConsentLocalizers())
        localizer->Manager().ChangeLanguage(languages[static_cast<std::size_t>(index)]);
    CloseCheatPanel();
}

// ---- the helper

void QLConsentHelper::Begin(std::function<void()> callback) {
    QLConsentBehaviour::Instance().Begin(std::move(callback));
}

void QLConsentHelper::ShowOptOutAdsSetting(std::function<void()> callback) {
    QLConsentBehaviour::Instance().ShowOptOutAdsSetting(std::move(callback));
}

void QLConsentHelper::BeginATT(std::function<void()> callback) {
    QLConsentBehaviour::Instance().BeginATT(std::move(callback));
}

namespace {
// Waits for the flag that a step's callback sets. The pointer is shared because either side may
// finish first: the callback can still write to it after the waiting task is gone.
host::Task<> AwaitFlag(std::shared_ptr<bool> done) {
    co_await host::WaitUntil([done] { return *done; });
}
}  // namespace

// Not a coroutine itself: the step starts as soon as this is called, and the returned task only
// waits for its end. The two other wrappers built on AwaitFlag work the same way.
host::Task<> QLConsentHelper::BeginAsync() {
    auto done = std::make_shared<bool>(false);
    Begin([done] { *done = true; });
    return AwaitFlag(done);
}

host::Task<> QLConsentHelper::ShowOptOutAdsSettingAsync() {
    auto done = std::make_shared<bool>(false);
    ShowOptOutAdsSetting([done] { *done = true; });
    return AwaitFlag(done);
}

host::Task<> QLConsentHelper::BeginATTAsync() {
    auto done = std::make_shared<bool>(false);
    BeginATT([done] { *done = true; });
    return AwaitFlag(done);
}

host::Task<> QLConsentHelper::BeginCmpAsync() {
    // Keeps the root alive across the wait, since BeginCmp is a member coroutine and uses the root
    // after it resumes.
    host::Ref<QLConsentBehaviour> root(&QLConsentBehaviour::Instance());
    co_await root->BeginCmp();
}

// Runs the three steps strictly one after another. The terms step destroys its root when it ends;
// the form step makes a new one and leaves it, and the tracking step takes that one over and
// finishes it.
host::Task<> QLConsentHelper::BeginAllAsync() {
    co_await BeginAsync();
    co_await BeginCmpAsync();
    co_await BeginATTAsync();
}

void InstallConsent(host::App& app) {
    (void)app;
    auto consent = std::make_shared<HouseUmpConsent>();
    // Loaded before it is handed over, so the helper never holds a form that has not been
    // prepared.
    consent->Load();
    UmpHelper::SetUmpConsent(std::move(consent));
}

// Ties the names used in the prefabs to the types, their handles and their button actions. The
// strings must match the prefabs, so renaming a member here does not allow renaming its string.
void RegisterConsentComponents(host::prefab::Registry& registry) {
    using host::controls::Button;
    using host::controls::Toggle;
    using host::text::Label;
    registry.Add<QLConsentBehaviour>("QLConsentBehaviour");
    registry.Add<ConsentKR>("ConsentKR")
        .Reference<Button>("mainButton", &ConsentKR::mainButton)
        .Reference<host::Node>("buttonOff", &ConsentKR::buttonOff)
        .Reference<host::Node>("buttonOn", &ConsentKR::buttonOn)
        .Reference<Toggle>("tosToggle", &ConsentKR::tosToggle)
        .Reference<Toggle>("privacyPolicyToggle", &ConsentKR::privacyPolicyToggle)
        .Reference<Toggle>("targetingAdsToggle", &ConsentKR::targetingAdsToggle)
        .Action("OnClickStartPlayingButton", [](ConsentKR& w) { w.OnClickStartPlayingButton(); });
    registry.Add<ConsentEU>("ConsentEU")
        .Reference<Button>("mainButton", &ConsentEU::mainButton)
        .Reference<host::Node>("buttonOff", &ConsentEU::buttonOff)
        .Reference<host::Node>("buttonOn", &ConsentEU::buttonOn)
        .Reference<Toggle>("termsOfServiceToggle", &ConsentEU::termsOfServiceToggle)
        .Reference<Toggle>("targetingAdsToggle", &ConsentEU::targetingAdsToggle)
        .Reference<Label>("termsOfServiceCompanyLabel", &ConsentEU::termsOfServiceCompanyLabel)
        .Reference<Label>("personalCompanyLabel", &ConsentEU::personalCompanyLabel)
        .Action("OnClickStartPlayingButton", [](ConsentEU& w) { w.OnClickStartPlayingButton(); });
    registry.Add<ConsentWorld>("ConsentWorld")
        .Reference<Button>("mainButton", &ConsentWorld::mainButton)
        .Reference<host::Node>("buttonOff", &ConsentWorld::buttonOff)
        .Reference<host::Node>("buttonOn", &ConsentWorld::buttonOn)
        .Reference<Toggle>("termsOfServiceToggle", &ConsentWorld::termsOfServiceToggle)
        .Reference<Label>("termsOfServiceLabel", &ConsentWorld::termsOfServiceLabel)
        .Action("OnClickStartPlayingButton", [](ConsentWorld& w) { w.OnClickStartPlayingButton(); });
    registry.Add<ConsentTargetingAds>("ConsentTargetingAds")
        .Reference<Button>("mainButton", &ConsentTargetingAds::mainButton)
        .Reference<Toggle>("targetingAdsToggle", &ConsentTargetingAds::targetingAdsToggle)
        .Reference<Label>("termsOfServiceLabel", &ConsentTargetingAds::termsOfServiceLabel)
        .Action("OnClickSaveButton", [](ConsentTargetingAds& w) { w.OnClickSaveButton(); });
    // Registered under the same constant that the root's OnEnable passes to the cheat pad, so the
    // tab's view name and this entry cannot drift apart.
    registry.Add<QLConsentCheatView>(QLConsentCheatView::kViewName)
        .Reference<host::controls::Dropdown>("languageList", &QLConsentCheatView::languageList)
        .Action("OnClickConsentKR", [](QLConsentCheatView& v) { v.SelectWindow(WindowType::ConsentKR); })
        .Action("OnClickConsentEU", [](QLConsentCheatView& v) { v.SelectWindow(WindowType::ConsentEU); })
        .Action("OnClickConsentWorld",
                [](QLConsentCheatView& v) { v.SelectWindow(WindowType::ConsentWorld); })
        .Action("OnClickTargetingAds",
                [](QLConsentCheatView& v) { v.SelectWindow(WindowType::TargetingAds); })
        .Action("OnClickATT", [](QLConsentCheatView& v) { v.SelectWindow(WindowType::ATT); });
    registry.Add<ATTPrePrompt>("ATTPrePrompt")
        .Reference<Button>("mainButton", &ATTPrePrompt::mainButton)
        .Action("OnClickContinue", [](ATTPrePrompt& w) { w.OnClickContinue(); });
    RegisterConsentFormComponents(registry);
    RegisterConsentTextComponents(registry);
}

}  // namespace platform::consent
