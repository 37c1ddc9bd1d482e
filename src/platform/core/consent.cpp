// The player's consents: stored as "yes"/"no" under the consent's name, with the conversion of
// the older int keys, told to the ordered consent listeners on every change and once at start-up.

#include <algorithm>
#include <array>
#include <cctype>

#include "foundation/diagnostics/debugger.h"
#include "foundation/storage/player_prefs.h"
#include "host/core/date_time.h"
#include "host/core/log.h"
#include "platform/config/configuration_table.h"
#include "platform/core/module.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"

namespace platform {

using foundation::Debugger;

namespace {

constexpr std::string_view kCategory = "Platform";
// Stored on the device and compared exactly: with another spelling here, agreements saved earlier
// would read as refusals.
constexpr std::string_view kYes = "yes";
constexpr std::string_view kNo = "no";
// A publisher id under which a first start resets the consents: the game came over from it.
constexpr std::string_view kTransferPublisher = "brannock";

// The European Union, the United Kingdom and Brazil.
constexpr std::array<std::string_view, 29> kTargetingAdsCountries = {
    "BE", "FR", "IT", "LU", "NL", "DE", "DK", "IE", "GB", "GR", "PT", "ES", "AT", "FI", "SE",
    "HU", "CY", "CZ", "EE", "LV", "LT", "MT", "PL", "SK", "SI", "BG", "RO", "HR", "BR"};

host::Preferences& Prefs() {
    return foundation::StoredPreferences();
}

const char* TrueFalse(bool value) {
    return value ? "True" : "False";
}

// Empty text counts as blank too, since all_of holds for an empty range. The unsigned char
// parameter matters: isspace is undefined for negative values.
bool IsBlank(std::string_view text) {
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isspace(c); });
}

std::string Lower(std::string text) {
    for (auto& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// The names are storage keys, so renaming one loses the answers kept under it. Whatever is not
// TOS_Agreed takes the second name; a further enumerator needs a branch of its own.
std::string_view ConsentKey(Consent consent) noexcept {
    return consent == Consent::TOS_Agreed ? "TOS_Agreed" : "Targeting_Ads_Agreed";
}

std::string_view ConsentKey(ConsentDeprecated consent) noexcept {
    return consent == ConsentDeprecated::GDPR_Agreed ? "GDPR_Agreed" : "QL_TermsAgree";
}

// A read that may write: a 1 under either old key stores "yes" under the new key and sets both old
// keys to 1. This repeats on each call while an old key holds 1, so the old keys outrank a "no"
// under the new one.
bool Platform::IsTOSAgreed() {
    const auto gdpr = ConsentKey(ConsentDeprecated::GDPR_Agreed);
    const auto terms = ConsentKey(ConsentDeprecated::QL_TermsAgree);
    if (Prefs().GetInt(gdpr, 0) == 1 || Prefs().GetInt(terms, 0) == 1) {
        Prefs().SetString(ConsentKey(Consent::TOS_Agreed), std::string(kYes));
        Prefs().SetInt(gdpr, 1);
        Prefs().SetInt(terms, 1);
        Prefs().Save();
    }
    return GetConsentAgree(Consent::TOS_Agreed);
}

// A missing answer and a stored "no" both give false; only the presence of the key tells them
// apart.
bool Platform::GetConsentAgree(Consent type) const {
    return Prefs().GetString(ConsentKey(type)) == kYes;
}

// Tests for the key and not its value, so a stored "no" counts as much as a "yes".
bool Platform::IsShownTargetingAdsAgreed() const {
    return Prefs().HasKey(ConsentKey(Consent::Targeting_Ads_Agreed));
}

std::string Platform::GetTargetingAdsAgreedTime() const {
    return Prefs().GetString(kTargetingAdsAgreedTimeKey);
}

// The answer is stored and saved before the listeners run, so one that reads the consent back sees
// the new value. They are called even when the answer is the same as before.
void Platform::SetConsentAgree(Consent type, bool isAgree) {
    Prefs().SetString(ConsentKey(type), std::string(isAgree ? kYes : kNo));
    Prefs().Save();
    if (type == Consent::Targeting_Ads_Agreed) {
        // The first agreement's time is kept through later agreements.
        if (isAgree && !Prefs().HasKey(kTargetingAdsAgreedTimeKey)) {
            Prefs().SetString(kTargetingAdsAgreedTimeKey,
                              host::DateTime::Now().Format("MM/dd/yyyy HH:mm:ss"));
            Prefs().Save();
        } else if (!isAgree && Prefs().HasKey(kTargetingAdsAgreedTimeKey)) {
            // A refusal drops the time, so the next agreement is stamped afresh: yes on Monday, no
            // on Tuesday and yes on Wednesday leaves Wednesday's time.
            Prefs().DeleteKey(kTargetingAdsAgreedTimeKey);
            Prefs().Save();
        }
    }
    host::LogInfo(kCategory, "Quenlith.GDPR.Promotion.GDPRAgreeAdvertisement::GDPRAgree : {}",
                  TrueFalse(isAgree));
    // Listeners may change the list; each is looked up when its turn comes.
    for (std::size_t i = 0; i < onChangeConsentAgreeEvents.Count(); ++i) {
        const auto* entry = onChangeConsentAgreeEvents.At(i);
        if (entry && entry->function) {
            // The copy keeps the function alive while it runs, even if the listener takes its own
            // entry off the list.
            const auto listener = entry->function;
            listener(type, isAgree);
        }
    }
}

ListenerList<Platform::OnChangeConsentAgreeEvent>::Id Platform::OnChangeConsentAgree(
    std::string label, std::function<OnChangeConsentAgreeEvent> listener) {
    Debugger::Assert(static_cast<bool>(listener), "Platform.OnChangeConsentAgree listener instance is null");
    return onChangeConsentAgreeEvents.Add(std::move(label), std::move(listener));
}

// Unlike SetConsentAgree, this stores nothing: the answer is logged and passed to whoever is
// connected to ATTAgree.
void Platform::SetATTAgree(bool isAgree) {
    host::LogInfo(kCategory, "Quenlith.Promotion.ATTAgree : {}", TrueFalse(isAgree));
    ATTAgree.Emit(isAgree);
}

// A given `cc` replaces the device's country, even when it is an empty string, which matches
// nothing. The match is exact, so "DE" is found while "de" and "de-DE" are not.
bool Platform::IsNeedTargetingAdsAgree(const std::optional<std::string>& cc) {
    const auto device = NativeInterface::GetCurrentLocaleID();
    const std::string& code = cc ? *cc : device;
    return std::find(kTargetingAdsCountries.begin(), kTargetingAdsCountries.end(), code) !=
           kTargetingAdsCountries.end();
}

host::Task<> Platform::InitConsentAsync(ProgressSink progress) {
    auto& self = Instance();
    const bool terms = self.IsTOSAgreed();
    host::LogInfo(kCategory, "Quenlith.GDPR.Promotion.GDPRAgreeAdvertisement::IsTOSAgreed: {}",
                  TrueFalse(terms));
    ProgressSink half;
    // Scales the first round into the lower half: with two listeners, 0.5 and 1 arrive as 0.25 and
    // 0.5. The wrapper is made only for a real sink, because calling an empty std::function
    // throws.
    if (progress) half = [progress](float f) { progress(f / 2); };
    co_await InvokeOnChangeConsentAgreeAsync(Consent::TOS_Agreed, terms, std::move(half));
    if (IsNeedTargetingAdsAgree()) {
        const bool targeting = self.IsTargetingAdsAgreed();
        host::LogInfo(kCategory, "Quenlith.GDPR.Promotion.GDPRAgreeAdvertisement::IsTargetingAdsAgreed: {}",
                      TrueFalse(targeting));
        co_await InvokeOnChangeConsentAgreeAsync(Consent::Targeting_Ads_Agreed, targeting, progress);
    }
    // Completes the progress also when there are no listeners or the targeting round was skipped.
    Report(progress, 1);
}

host::Task<> Platform::InvokeOnChangeConsentAgreeAsync(Consent type, bool isAgree, ProgressSink progress) {
    // Taken once, so the round keeps its length if a listener changes the list; the null test
    // below covers an index that no longer has an entry.
    const int count = static_cast<int>(Instance().onChangeConsentAgreeEvents.Count());
    co_await AsyncUtility::RunActions(
        "InvokeOnChangeConsentAgreeAsync", count,
        [=](int i) {
            const auto* entry = Instance().onChangeConsentAgreeEvents.At(static_cast<std::size_t>(i));
            if (entry && entry->function) {
                Debugger::Verbose(fmt::format(
                    "RunActions: Platform.InvokeOnChangeConsentAgreeAsync: Called {}: {}", i, entry->label));
                const auto listener = entry->function;
                listener(type, isAgree);
            }
            // With four listeners this reports 0.25, 0.5, 0.75 and 1. An empty list never gets
            // here, so the division by `count` is not reached with zero.
            Report(progress, static_cast<float>(i + 1) / static_cast<float>(count));
            // The listener has already run synchronously; the finished task lets RunActions check
            // its budget before the next one.
            return host::Task<>::Done();
        },
        kBudgetSeconds);
}

bool DebuggerInitializer::IsDebuggerBlocked() {
    // The country is tested first, so elsewhere IsTOSAgreed, with its possible write, is not
    // called.
    return Platform::IsNeedTargetingAdsAgree() && !Platform::Instance().IsTOSAgreed();
}

// Only reads; Init acts on the result. The transfer publisher is recognised in any letter case,
// but the stored id is compared exactly, so a change of case alone gives PublisherNotMatched.
PublisherTransfer::PublisherTransferState PublisherTransfer::GetTransferState(std::string& currentPublisher) {
    currentPublisher = PlatformContext::ConfigurationTable().pubid.value_or("");
    const auto previous = Prefs().GetString(kBeforePublisherKey);
    const bool transfer = Lower(currentPublisher) == kTransferPublisher;
    if (IsBlank(previous))
        return transfer ? PublisherTransferState::NotInitializedBrannock
                        : PublisherTransferState::NotInitialized;
    return previous == currentPublisher ? PublisherTransferState::PublisherMatched
                                        : PublisherTransferState::PublisherNotMatched;
}

void PublisherTransfer::Init() {
    if (!PlatformContext::ConfigurationTable().pubid) {
        // Without a publisher id there is nothing to compare: consents are left as they are.
        host::LogWarning(kCategory, "PublisherTransfer: the configuration names no publisher");
        return;
    }
    std::string current;
    const auto state = GetTransferState(current);
    // Indexed by the state's numeric value, so the names must stay in the order of the enum.
    static constexpr std::string_view kNames[] = {"NotInitialized", "NotInitializedBrannock",
                                                  "PublisherMatched", "PublisherNotMatched"};
    Debugger::Verbose(fmt::format("PublisherTransfer. state:{}", kNames[static_cast<int>(state)]));
    switch (state) {
        case PublisherTransferState::NotInitialized:
            Prefs().SetString(kBeforePublisherKey, current);
            Prefs().Save();
            break;
        case PublisherTransferState::NotInitializedBrannock:
        case PublisherTransferState::PublisherNotMatched:
            // Storing the id makes the reset happen once: with "a" stored and "b" configured the
            // consents are cleared, and the next start finds "b" matched and leaves them alone.
            Prefs().SetString(kBeforePublisherKey, current);
            DeleteConsent();
            Prefs().Save();
            break;
        case PublisherTransferState::PublisherMatched:
            break;
    }
}

void PublisherTransfer::DeleteConsent() {
    Debugger::Info("PublisherTransfer.DeleteConsent");
    // The old keys go before the new answers are written: IsTOSAgreed, which a listener may call,
    // would take a remaining 1 and store "yes" again.
    for (const auto old : {ConsentDeprecated::GDPR_Agreed, ConsentDeprecated::QL_TermsAgree}) {
        if (Prefs().HasKey(ConsentKey(old))) Prefs().DeleteKey(ConsentKey(old));
    }
    auto& platform = Platform::Instance();
    // Going through SetConsentAgree leaves "no" under both keys instead of removing them, drops
    // the stored agreement time and tells the listeners registered by then.
    platform.SetConsentAgree(Consent::TOS_Agreed, false);
    platform.SetConsentAgree(Consent::Targeting_Ads_Agreed, false);
}

}  // namespace platform
