#pragma once
// The consent steps of the start-up, in this order: the terms (a window by the device's region:
// Korea's, the one for the countries where targeted ads need consent when no consent form is
// installed, or the rest of the world's), the consent form (ump.h), and the tracking prompt
// (the phone's; on a desktop the step ends at once). The settings popup asks again with
// ShowOptOutAdsSetting. The answers go to the platform's consents, which store them and tell
// their listeners.
//
// The screens are the consent root's ("QLConsent", over the screen lock, which every step holds
// while it waits). A window left unanswered for kWindowSeconds ends its step with nothing
// stored (the tracking pre-prompt is such a window), and a tracking prompt without an answer
// for kPromptSeconds ends too: the terms are asked again at the next start, and no consent
// screen holds the start-up.
//
//   co_await QLConsentHelper::BeginAsync();     // terms
//   co_await QLConsentHelper::BeginCmpAsync();  // consent form
//   co_await QLConsentHelper::BeginATTAsync();  // tracking prompt

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/controls/selectable.h"
#include "host/core/handle.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "platform/consent/consent_texts.h"

namespace host {
class App;
namespace text {
class Label;
}
namespace prefab {
class Registry;
}
}  // namespace host

namespace platform::consent {

enum class WindowType { ConsentKR = 0, ConsentEU = 1, ConsentWorld = 2, TargetingAds = 3, ATT = 4 };

// The common part of the four windows: its main button, drawn off (not yet pressable) or on.
class ConsentWindow : public host::Component {
  public:
    host::Handle<host::controls::Button> mainButton;
    host::Handle<host::Node> buttonOff;
    host::Handle<host::Node> buttonOn;
    host::Signal<> onMainButton;  // the start (or save) button, once its toggles allow it

    virtual void Initialize(const QLConsentSetting& setting) { (void)setting; }
    virtual void Show() { GetNode().SetActive(true); }
    void Hide() { GetNode().SetActive(false); }
    // The main button's look and whether it takes presses.
    void CheckToggleStatus();
    virtual bool CanPressMainButton() const { return true; }

  protected:
    void Start() override;
    virtual void ConnectToggles() {}
    static bool IsOn(const host::Handle<host::controls::Toggle>& toggle) { return toggle && toggle->IsOn(); }
    void Watch(const host::Handle<host::controls::Toggle>& toggle, std::function<void(bool)> changed = {});
    static void Format(const host::Handle<host::text::Label>& label, const QLConsentSetting& setting);

    host::Subscriptions subscriptions_;
};

class ConsentKR : public ConsentWindow {
  public:
    host::Handle<host::controls::Toggle> tosToggle;
    host::Handle<host::controls::Toggle> privacyPolicyToggle;
    host::Handle<host::controls::Toggle> targetingAdsToggle;

    void Initialize(const QLConsentSetting& setting) override;
    bool CanPressMainButton() const override { return IsOn(tosToggle) && IsOn(privacyPolicyToggle); }
    void OnClickStartPlayingButton();

  protected:
    void ConnectToggles() override;
};

class ConsentEU : public ConsentWindow {
  public:
    host::Handle<host::controls::Toggle> termsOfServiceToggle;
    host::Handle<host::controls::Toggle> targetingAdsToggle;
    host::Handle<host::text::Label> termsOfServiceCompanyLabel;
    host::Handle<host::text::Label> personalCompanyLabel;

    void Initialize(const QLConsentSetting& setting) override;
    bool CanPressMainButton() const override { return IsOn(termsOfServiceToggle); }
    void OnClickStartPlayingButton();

  protected:
    void ConnectToggles() override;
};

class ConsentWorld : public ConsentWindow {
  public:
    host::Handle<host::controls::Toggle> termsOfServiceToggle;
    host::Handle<host::text::Label> termsOfServiceLabel;

    void Initialize(const QLConsentSetting& setting) override;
    bool CanPressMainButton() const override { return IsOn(termsOfServiceToggle); }
    void OnClickStartPlayingButton();

  protected:
    void ConnectToggles() override;
};

class ConsentTargetingAds : public ConsentWindow {
  public:
    host::Handle<host::controls::Toggle> targetingAdsToggle;
    host::Handle<host::text::Label> termsOfServiceLabel;

    void Initialize(const QLConsentSetting& setting) override;
    void Show() override;
    void OnClickSaveButton();

  protected:
    void ConnectToggles() override;
};

// The tracking prompt's screen for players who updated from an older version: its continue
// button leads to the system's prompt.
class ATTPrePrompt : public ConsentWindow {
  public:
    void OnClickContinue();
};

// The phone's tracking-permission prompt, where there is one.
enum class TrackingStatus { NOT_DETERMINED = 0, RESTRICTED = 1, DENIED = 2, AUTHORIZED = 3 };
class ITrackingPrompt {
  public:
    virtual ~ITrackingPrompt() = default;
    virtual bool IsIOS() const = 0;
    virtual std::string OsVersion() const = 0;
    virtual TrackingStatus CurrentStatus() const = 0;
    // Asks the player; the answer comes through `done`, maybe on another thread, maybe never.
    virtual void Request(std::function<void(TrackingStatus)> done) = 0;
};

class QLConsentBehaviour : public host::Component {
  public:
    static constexpr const char* kPrefab = "consent/consent_root";
    static constexpr const char* kNodeName = "QLConsent";
    static constexpr const char* IS_GDPR_REJECTED_KEY = "QLCONSENT_IS_GDPR_REJECTED";
    static constexpr double kWindowSeconds = 60.0;
    static constexpr double kPromptSeconds = 10.0;
    static constexpr const char* kATTVersion = "14.5";

    // The root in use, made (over the screen lock, kept across scene loads) when there is none.
    static QLConsentBehaviour& Instance();
    static bool HasInstance();
    // The settings of the consent screens, loaded once a run.
    static const QLConsentSetting& Setting();
    static bool IsGdprRejected();
    static void SetGdprRejected(bool rejected);
    // The phone's prompt; none on a desktop.
    static void SetTrackingPrompt(std::shared_ptr<ITrackingPrompt> prompt);

    void Begin(std::function<void()> callback);
    void ShowOptOutAdsSetting(std::function<void()> callback = {});
    host::Task<> BeginCmp();
    void BeginATT(std::function<void()> callback = {});
    bool CanShowATT() const;
    void ShowWindow(WindowType type);
    void FinishConsent();

    // The window on screen, or null.
    ConsentWindow* CurrentWindow() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

  private:
    ConsentWindow* ShowConsentWindow(WindowType type, std::string_view prefab);
    void StartWindowTimeLimit(double seconds, const char* what);
    void ShowATT();
    void ShowATTAlert();
    void OnAuthorizationRequestDone(TrackingStatus status);
    // Holds the behaviour by a weak link, so that a time limit still running never keeps it alive.
    static host::Task<> EndAfter(host::Handle<QLConsentBehaviour> self, double seconds, std::string what);
    host::Task<> ShowOptOutWithForm(std::function<void()> callback);

    std::function<void()> callback_;
    host::Handle<host::Node> window_;
    host::Subscription windowDone_;
    bool finished_ = false;
    bool trackingStep_ = false;  // the start-up's tracking step waits for the prompt
    int requestId_ = 0;
    host::TaskScope limits_{"QLConsent"};
};

// The developers' tab of the consent root: shows any window (or the tracking pre-prompt) and
// switches the consent screens' language, then closes the cheat panel.
class QLConsentCheatView : public host::Component {
  public:
    static constexpr const char* kTabTitle = "QLConsent";
    static constexpr const char* kViewName = "QLConsentCheatView";

    host::Handle<host::controls::Dropdown> languageList;

    // The languages offered, in the list's order.
    static const std::vector<foundation::DeviceLanguage>& Languages();
    void SelectWindow(WindowType type);
    void SelectLanguage(int index);

  protected:
    void OnEnable() override;
    void OnDisable() override;

  private:
    host::Subscription choice_;
};

struct QLConsentHelper {
    static void Begin(std::function<void()> callback);
    static void ShowOptOutAdsSetting(std::function<void()> callback = {});
    static void BeginATT(std::function<void()> callback = {});
    static host::Task<> BeginAsync();
    static host::Task<> ShowOptOutAdsSettingAsync();
    static host::Task<> BeginATTAsync();
    static host::Task<> BeginCmpAsync();
    static host::Task<> BeginAllAsync();
};

// Installs the game's consent form (prepared at once) and registers the screens' tags.
void InstallConsent(host::App& app);
void RegisterConsentComponents(host::prefab::Registry& registry);

}  // namespace platform::consent
