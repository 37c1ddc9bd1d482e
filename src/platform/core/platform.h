#pragma once
// The platform core: the start-up in six fixed steps, the hooks through which other modules join
// it, the player's consents with their listeners, and the revenue totals. One per app
// (Platform::Instance()), so a relaunch in a test starts from nothing.
//
// Start-up (InitAsync), each step awaited before the next, through the action runner with a
// 0.1 s budget: calendar preparation, replay of the stored consents to their listeners, the
// backend-start handlers, the module contexts in registration order, the device profile, and
// the completion listeners one at a time. IsInitialized turns true once all six have completed;
// the first failure stops the rest and fails the start-up.

#include <functional>
#include <optional>
#include <string>

#include "foundation/diagnostics/debugger.h"
#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/core/action_runner.h"
#include "platform/core/listener_list.h"

namespace platform {

enum class Consent { TOS_Agreed = 0, Targeting_Ads_Agreed = 1 };
// Keys of older versions, each an int where 1 meant agreed.
enum class ConsentDeprecated { GDPR_Agreed = 0, QL_TermsAgree = 1 };

// The stored-preference key of a consent: its name.
std::string_view ConsentKey(Consent consent) noexcept;
std::string_view ConsentKey(ConsentDeprecated consent) noexcept;

class Platform {
  public:
    static constexpr double kBudgetSeconds = 0.1;
    static constexpr std::string_view kTargetingAdsAgreedTimeKey = "targeting_ads_agreed_time";
    // The revenue totals' stored keys.
    static constexpr std::string_view TOTAL_PURCHASE_COUNT_KEY = "total_purchase_count";
    static constexpr std::string_view TOTAL_PURCHASE_AMOUNT_KEY = "total_purchase_amount";
    static constexpr std::string_view LTV_KEY = "ltv";
    static constexpr std::string_view IAA_REWARD_IMP_KEY = "iaa_reward_imp";
    static constexpr std::string_view IAA_REVENUE_KEY = "iaa_revenue";
    static constexpr std::string_view IAA_REWARD_REVENUE_KEY = "iaa_reward_revenue";

    using OnCompleteInitializeEvent = host::Task<>(ProgressSink progress);
    using OnChangeConsentAgreeEvent = void(Consent type, bool isAgree);

    static Platform& Instance();

    // --- start-up
    static host::Task<> InitAsync(ProgressSink progress);
    bool IsInitialized() const noexcept { return isInitialized_; }

    // Run by the last start-up step, in the order added; a listener's task completes before the
    // next starts. A listener added after that step has counted the list is not run by it.
    ListenerList<OnCompleteInitializeEvent> onCompleteInitializeEvents;
    ListenerList<OnCompleteInitializeEvent>::Id OnCompleteInitialize(
        std::string label, std::function<OnCompleteInitializeEvent> listener) {
        return onCompleteInitializeEvents.Add(std::move(label), std::move(listener));
    }
    // Raised by the third start-up step: the backend's start.
    host::Signal<> InitBAAS;
    // Raised by ShowPushPermission.
    host::Signal<> OnShowPushPermission;
    // While true the cloud start-up registers the device for push tokens.
    bool AutoPushPermission = true;
    void ShowPushPermission() { OnShowPushPermission.Emit(); }
    // Starts every completion listener with no progress sink, none awaited.
    void InvokeOnCompleteInitialize();

    // Raised when the app comes back from the background on its own, not from a native screen
    // the app itself opened (see SetRecoverPoint).
    host::Signal<> OnEnterFromApplicationPause;
    void InvokeOnEnterFromApplicationPause() { OnEnterFromApplicationPause.Emit(); }
    // Names the native screen about to take over ("alert", "openurl" ...), so that the return
    // from it is not taken for the player coming back. Kept by the platform context; dropped
    // before it is initialised.
    static void SetRecoverPoint(const std::string& name);

    // A native alert; the title, message and positive button should not be empty (checked,
    // logged, and the alert is still shown). The callback gets true for the positive button.
    static void SystemAlert(const std::string& title, const std::string& message,
                            const std::string& positiveButton, const std::string& negativeButton = {},
                            std::function<void(bool)> callback = {});

    template <class F, class... A>
    static void SafeCallback(const F& func, A&&... args) {
        if (func) func(std::forward<A>(args)...);
    }

    // --- consent
    bool IsTOSAgreed();
    void SetTOSAgreed(bool agreed) { SetConsentAgree(Consent::TOS_Agreed, agreed); }
    bool IsTargetingAdsAgreed() const { return GetConsentAgree(Consent::Targeting_Ads_Agreed); }
    void SetTargetingAdsAgreed(bool agreed) { SetConsentAgree(Consent::Targeting_Ads_Agreed, agreed); }
    // The targeting question has been answered.
    bool IsShownTargetingAdsAgreed() const;
    // When targeting ads were first agreed to ("MM/dd/yyyy HH:mm:ss", local), or empty.
    std::string GetTargetingAdsAgreedTime() const;
    bool GetConsentAgree(Consent type) const;
    // Stores the answer and tells every consent listener, also when nothing changed.
    void SetConsentAgree(Consent type, bool isAgree);
    // The answer to the system's tracking prompt.
    void SetATTAgree(bool isAgree);
    host::Signal<bool> ATTAgree;
    // Told of every consent change and, at start-up, of the stored consents. Must not hold an
    // empty function.
    ListenerList<OnChangeConsentAgreeEvent> onChangeConsentAgreeEvents;
    ListenerList<OnChangeConsentAgreeEvent>::Id OnChangeConsentAgree(
        std::string label, std::function<OnChangeConsentAgreeEvent> listener);

    // Whether the country (the device's when none is given) is one where targeting ads need the
    // player's agreement: the EU, the United Kingdom and Brazil. Codes compare exactly.
    static bool IsNeedTargetingAdsAgree(const std::optional<std::string>& cc = std::nullopt);
    static bool IsEU(const std::optional<std::string>& cc = std::nullopt) {
        return IsNeedTargetingAdsAgree(cc);
    }

    // The second start-up step: the stored terms consent (and, where it is asked, the targeting
    // consent) told to the listeners.
    static host::Task<> InitConsentAsync(ProgressSink progress);

    // --- revenue totals: each read is the stored value (0 when absent); each write stores and
    // saves at once.
    static int TotalPurchaseCount();
    static void SetTotalPurchaseCount(int value);
    static int TotalPurchaseAmount();
    static void SetTotalPurchaseAmount(int value);
    static float LTV();
    static void SetLTV(float value);
    static int IAARewardImp();
    static void SetIAARewardImp(int value);
    static float IAARevenue();
    static void SetIAARevenue(float value);
    static float IAARewardRevenue();
    static void SetIAARewardRevenue(float value);
    // A successful purchase at `priceText` (0 when it does not read as a number): one more
    // purchase, and the price rounded to a whole number (halves to even) added to the amount and
    // the lifetime value.
    static void AddPurchase(const std::string& priceText);
    // A paid ad impression worth `valueMicros` millionths: added to the ad revenue and the
    // lifetime value, and for rewarded video also to its own totals.
    static void AddAdRevenue(double valueMicros, bool rewardedVideo);

  private:
    static host::Task<> RunStep(int index, ProgressSink progress);
    static host::Task<> InvokeOnCompleteInitializeAsync(ProgressSink progress);
    static host::Task<> RunCompletionListener(int index, int count, ProgressSink progress);
    static host::Task<> InvokeOnChangeConsentAgreeAsync(Consent type, bool isAgree, ProgressSink progress);

    bool isInitialized_ = false;
};

// Whether the app's publisher has changed since the last start; a change (or a first start under
// the fixed transfer id) resets the consents. Run once before the first scene.
class PublisherTransfer {
  public:
    static constexpr std::string_view kBeforePublisherKey = "publishertransfer_before_publisher_key";
    enum class PublisherTransferState {
        NotInitialized = 0,
        NotInitializedBrannock = 1,
        PublisherMatched = 2,
        PublisherNotMatched = 3
    };
    static void Init();
    static PublisherTransferState GetTransferState(std::string& currentPublisher);
    static void DeleteConsent();
};

// Holds back what the logging facade forwards off the device while the player, in a country
// where it must be asked, has not agreed to the terms.
class DebuggerInitializer : public foundation::IDebuggerInitializer {
  public:
    bool IsDebuggerBlocked() override;
};

}  // namespace platform
