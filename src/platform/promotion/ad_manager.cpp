/*
 * Decides when banners, interstitials and rewarded videos may appear and carries a full-screen ad
 * from request to close. Initialize loads the configuration and creates the ad objects; Run then
 * picks the formats and starts loading. A full-screen show locks the screen, holds a page cover
 * and builds one shared close function, which the ad and the optional killer both call. Its first
 * call undoes the lock and cover, informs the caller and normally restarts the interval that later
 * interstitials wait for. The current manager, configuration, mediation service and permission
 * status sit in one app-wide state that the static methods read.
 */
#include "platform/promotion/ad_manager.h"

#include <fmt/format.h>
#include <unistd.h>

#include <utility>

#include "foundation/config/profile.h"
#include "foundation/core/task_runner.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "host/core/app.h"
#include "host/core/scheduler.h"
#include "platform/core/platform.h"
#include "platform/core/store_type.h"
#include "platform/promotion/ad_watchdogs.h"
#include "platform/promotion/house_ads.h"
#include "platform/promotion/promotion_hooks.h"

namespace platform::promotion {
namespace {

using foundation::Debugger;

// instance is set by Initialize and is what AdManager::Instance returns, while owned keeps the
// installed manager alive. Between InstallAds and Initialize, owned is set and instance is still
// null.
struct AdState {
    AdManager* instance = nullptr;
    std::shared_ptr<AdManager> owned;
    std::shared_ptr<Configuration> config;
    std::shared_ptr<IMediationHelper> mediation;
    MediationInitTiming timing = MediationInitTiming::AtInitialize;
    AdAllowedType status = AdAllowedType::ALL;
    host::Subscription onEnterFromPause;
};
AdState& State() {
    return host::App::Get().Service<AdState>();
}

std::string_view ToString(AdAllowedType status) {
    switch (status) {
        case AdAllowedType::PROHIBITED:
            return "PROHIBITED";
        case AdAllowedType::RESTRICTED:
            return "RESTRICTED";
        case AdAllowedType::ALL:
            break;
    }
    return "ALL";
}

int SystemMemoryMB() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long size = sysconf(_SC_PAGE_SIZE);
    // sysconf returns -1 on failure, which yields 0 here. The product is widened to long long
    // first, as it can exceed a 32-bit long: 524288 pages of 4096 bytes are 2147483648 bytes, or
    // 2048 MB.
    return pages > 0 && size > 0 ? static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024)) : 0;
}

template <class R>
void CallbackNextFrame(const std::function<void(R)>& callback, R value) {
    if (!callback) return;
    // The callback is copied into the task because the reference may be gone by the next frame.
    // Waiting a frame means the caller has returned from its Show call before it hears the
    // refusal.
    foundation::TaskRunner::Instance().DoNextFrame([callback, value] { callback(value); });
}

void LockScreen() {
    foundation::ScreenLock::Lock(std::string_view(PlatformContext::appDisplayName()));
}

}  // namespace

// One full-screen ad from the call that shows it to its first close, holding its cover over the
// page until then.
struct AdManager::FullScreenShow {
    ui::PageCover::Guard cover = ui::PageCover::Hold();
    bool closed = false;

    // True at the show's first close only, which gives the page back.
    bool Close() {
        // exchange sets the flag and yields its old value: the first call reads false and goes on,
        // a second reads true and returns false. The flag is set before the cover is released, so
        // a nested call during the release is refused too.
        if (std::exchange(closed, true)) return false;
        cover.Release();
        return true;
    }
};

AdManager::AdManager() = default;

AdManager::~AdManager() = default;

AdManager* AdManager::Instance() {
    return State().instance;
}

const Configuration* AdManager::Config() {
    return State().config.get();
}

AdAllowedType AdManager::AdAllowedStatus() {
    return State().status;
}

void AdManager::SetAdAllowedStatus(AdAllowedType status) {
    State().status = status;
}

// Call this before Initialize when the timing is AtInitialize; with AfterFirstFrame the helper is
// looked up one frame later. The first helper stays, and a second one is refused along with its
// timing.
void AdManager::SetMediationHelper(std::shared_ptr<IMediationHelper> helper, MediationInitTiming timing) {
    if (!helper) {
        Debugger::Assert(false, "adManager.SetMediationHelper helper is null");
        return;
    }
    if (State().mediation) {
        Debugger::Assert(false, "Mediation Helper is already setted. Check Multi Mediation is included");
        return;
    }
    State().mediation = std::move(helper);
    State().timing = timing;
}

IMediationHelper* AdManager::MediationHelper() {
    return State().mediation.get();
}

double AdManager::Now() {
    return host::App::Get().Time().realTime;
}

void AdManager::SetImpressionCount(int count) {
    impressionCount_ = count;
    Debugger::Verbose(fmt::format("AdManager.ImpressionCount : {}", count));
}

void AdManager::SetLastDisplayTime(double time) {
    lastDisplayTime_ = time;
    Debugger::Verbose(fmt::format("AdManager.LastDisplayTime : {}", time));
}

void AdManager::Initialize() {
    auto& state = State();
    // Published before the configuration is loaded, so Instance() is non-null even when the load
    // fails and Config() is null; callers have to check both.
    state.instance = this;
    state.config = Configuration::GetConfig();
    if (!state.config) {
        Debugger::Assert(false, "AdManager.Initialize configuration is null");
        return;
    }
    if (ApplicationUtil::IsRuntimeAndroid()) {
        const int memory = SystemMemoryMB();
        // The || is evaluated before the conditional, so mediation "max" gets ALL whatever the
        // memory. Other mediations need 2048 MB: 4096 gives ALL, 1500 gives RESTRICTED, and so
        // does 0 from a failed reading. The result replaces any status set earlier.
        state.status = state.config->mediation == "max" || memory >= 2048 ? AdAllowedType::ALL
                                                                          : AdAllowedType::RESTRICTED;
        Debugger::Verbose(
            fmt::format("Called AdManager.Initialize() Set AdAllowedType to {}(systemMemorySize={})",
                        ToString(state.status), memory));
    }
    if (state.status == AdAllowedType::PROHIBITED) return;
    subscriptions_ += foundation::Profile::Instance().onSetEduUserCode.Connect([this] {
        if (running_) Stop();
    });
    if (state.mediation && state.timing == MediationInitTiming::AtInitialize) state.mediation->Initialize();
    // Has to precede the video preload, which depends on useVideo_ and videoInst_ being set here.
    CreateAdsInstance();
    if (useVideo_ && state.status == AdAllowedType::ALL) RunVideoAds();
    tasks_.Start(StartMediationAfterFirstFrame());
}

host::Task<> AdManager::StartMediationAfterFirstFrame() {
    co_await host::NextFrame();
    auto& state = State();
    if (state.mediation && state.timing == MediationInitTiming::AfterFirstFrame)
        state.mediation->Initialize();
}

// Orders are handled in list order and each format has a single slot, so of two interstitial
// orders the later one's object stays.
void AdManager::CreateAdsInstance() {
    const auto& config = *State().config;
    for (const auto& order : config.order) {
        std::string key = order.primaryKey;
        // Lower-casing a copy makes "None" and "NONE" disable the order too, while Create gets the
        // key in its original case.
        for (auto& c : key)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (key.empty() || key == "none") continue;
        switch (order.adType) {
            case AdType::INTERSTITIAL:
                useInterstitial_ = true;
                interstitialInst_ =
                    Interstitial::Create(order.adNetwork, order.primaryKey, order.placementID);
                break;
            case AdType::VIDEO:
                useVideo_ = true;
                videoInst_ = Video::Create(order.adNetwork, order.primaryKey, order.placementID);
                break;
            case AdType::BANNER:
                useBanner_ = true;
                bannerInst_ = Banner::Create(order.adNetwork, order.primaryKey, config.bannerSize, true);
                break;
            case AdType::NONE:
                Debugger::Assert(false, fmt::format("AdManager.CreateAdsInstance {} is not supported",
                                                    promotion::ToString(order.adType)));
                break;
        }
    }
}

void AdManager::Run(int m) {
    if (m < 1 || m > kAllModes) Debugger::Assert(false, fmt::format("AdManager.Run {} is not AdType", m));
    if (AdAllowedStatus() == AdAllowedType::PROHIBITED) {
        Debugger::Verbose("AdManager.Run - Stop because ads are prohibited.");
        return;
    }
    const auto& profile = foundation::Profile::Instance();
    // The refusals for these profiles come before running_ is set, so Run can be tried again
    // later. Until it succeeds interstitials are refused, whereas IsPossibleToShowVideo doesn't
    // look at running_.
    if (profile.IsEduUser()) {
        Debugger::Verbose("AdManager.Run - Stop because user is EduUser.");
        return;
    }
    if (profile.IsBigMouth()) {
        Debugger::Verbose("AdManager.Run - Stop because user is BigMouth.");
        return;
    }
    if (running_) {
        Debugger::Assert(false, "AdManager.Run Already Running!!");
        Debugger::Verbose("AdManager.Run Already Running!!");
        return;
    }
    running_ = true;
    Debugger::Assert(Config() != nullptr, "AdManager.Run configuration is null");
    mode_ = m;
    // m is a set of bits. kAllModes keeps the flags CreateAdsInstance derived from the orders; any
    // other value replaces them, so a mode with just the Banner bit turns interstitials and videos
    // off.
    if (m != kAllModes) {
        useVideo_ = (m & AdManagerMode::Video) != 0;
        useInterstitial_ = (m & AdManagerMode::Interstitial) != 0;
        useBanner_ = (m & AdManagerMode::Banner) != 0;
    }
    // Initialize may already have started a video load, so a mode without videos has to release
    // that ad.
    if (!useVideo_ && videoInst_) videoInst_->Destroy();
    if (useBanner_ && bannerInst_) {
        bannerInst_->Initialize();
        if (bannerInst_->IsLoadable()) {
            // The callback holds the banner weakly, so a load that finishes after the object is
            // gone does nothing. It tests IsHidden on arrival because HideBanner may have been
            // called during the load.
            std::weak_ptr<Banner> weak = bannerInst_;
            bannerInst_->Load([weak](bool success) {
                auto banner = weak.lock();
                if (success && banner && banner->IsLoaded() && !banner->IsHidden()) banner->Show();
            });
        }
    }
    // Under RESTRICTED no interstitial is loaded ahead, and IsPossibleToShowInterstitial lets a
    // show through without asking whether one is loaded.
    if (AdAllowedStatus() == AdAllowedType::ALL && useInterstitial_ && interstitialInst_ &&
        interstitialInst_->IsLoadable())
        interstitialInst_->Load({});
}

void AdManager::Stop() {
    if (!running_) {
        Debugger::Warning("AdManager.Stop AdManager is not running..");
        return;
    }
    // Just the banner is destroyed; the interstitial and video objects stay. An exception from
    // Destroy is caught so that running_ can still be cleared and Run can follow.
    if (useBanner_ && bannerInst_) {
        try {
            bannerInst_->Destroy();
        } catch (const std::exception& error) {
            Debugger::Assert(false, std::string("AdManager.Stop BannerDestory failed msg:") + error.what());
        }
    }
    running_ = false;
}

void AdManager::RunInterstitialAds() {
    if (interstitialInst_ && interstitialInst_->IsLoadable()) interstitialInst_->Load({});
}

void AdManager::RunVideoAds() {
    if (videoInst_ && videoInst_->IsLoadable()) videoInst_->Load({});
}

void AdManager::ShowBanner() {
    if (!bannerInst_) {
        Debugger::Assert(false, "AdManager.ShowBanner : Banner Instance is null");
        return;
    }
    if (bannerInst_->IsLoaded()) {
        bannerInst_->Show();
    } else {
        Debugger::Verbose("AdManager.ShowBanner : The banner hasn't loaded yet!");
    }
}

void AdManager::HideBanner() {
    if (bannerInst_) bannerInst_->Hide();
}

void AdManager::BannerReload() {
    if (running_ && bannerInst_) {
        bannerInst_->Reload();
    } else {
        Debugger::Verbose("AdManager.BannerReload Running is false");
    }
}

int AdManager::GetBannerHeightInPixel() {
    auto* mediation = MediationHelper();
    if (!mediation || !Config()) {
        Debugger::Assert(false, "AdManager.GetBannerHeightInPixel mediationHelper is null");
        return 0;
    }
    return mediation->GetBannerHeightInPixel(Config()->bannerSize);
}

void AdManager::SetAdsMuted(bool muted) {
    auto* mediation = MediationHelper();
    Debugger::Assert(mediation != nullptr, "AdManager.SetAdsMuted mediationHelper is null");
    if (mediation) mediation->SetAdsMuted(muted);
}

void AdManager::SetAdsCheckerInterstitialLimit(std::int64_t ms) {
    if (ms < 1) {
        Debugger::Error(
            "[promotion-base] AdManager :: SetAdsCheckerInterstitialLimit : wrong parameter. ms is must "
            "greater than 0");
        return;
    }
    adsCheckerInterstitialLimit_ = ms;
}

void AdManager::SetAdsCheckerVideoLimit(std::int64_t ms) {
    if (ms < 1) {
        Debugger::Error(
            "[promotion-base] AdManager :: SetAdsCheckerVideoLimit : wrong parameter. ms is must greater "
            "than 0");
        return;
    }
    adsCheckerVideoLimit_ = ms;
}

void AdManager::SetUseAdsChecker(bool use, const std::string& description) {
    useAdsChecker_ = use;
    if (!description.empty()) AdsChecker::SetDescription(description);
}

// This just arms the killer: the countdown is reserved by the next full-screen show. The flag is
// cleared when the killer's callback runs, so after an ad that closes by itself the following show
// can reserve it again.
void AdManager::ReserveKillAds(int waitSeconds) {
    useAdsKiller_ = true;
    adsKillerWaitSeconds_ = waitSeconds;
}

void AdManager::SkipInterstitial(float seconds) {
    // Each call replaces the end of the window, even with an earlier one. At 100 s a skip of 30
    // sets 130: a request at 129 is refused, one at 130 goes on to the zone check.
    timeOfEndSkip_ = Now() + seconds;
    Debugger::Verbose(fmt::format("AdManager.SkipInterstitialForSeconds : {}", seconds));
}

const InterstitialZone* AdManager::IsTimeToShow(const std::string& zoneName, bool isEnter) const {
    const double now = Now();
    if (timeOfEndSkip_ > now) return nullptr;
    const InterstitialZone* zone = Config() ? Config()->GetZoneByCondition(zoneName, isEnter) : nullptr;
    if (!zone) {
        Debugger::Verbose(fmt::format("AdManager.IsTimeToShow no zone({},{}) matched. ", zoneName, isEnter));
        return nullptr;
    }
    const double passed = now - lastDisplayTime_;
    // The comparison is strict. With the last ad at 100 and an interval of 60, a request at 160
    // has passed 60 and is refused, while 160.5 is let through. lastDisplayTime_ is also set by
    // videos, so a rewarded video delays the next interstitial.
    if (passed > zone->Interval) return zone;
    Debugger::Verbose(fmt::format("AdManager.IsIntervalPassed fail. {} Wait for more {} seconds",
                                  zone->ToString(), zone->Interval - passed));
    return nullptr;
}

// Not a plain query: it can use up skipInterstitial_, so asking first and then calling
// ShowInterstitial, which asks again, may give two different answers.
bool AdManager::IsPossibleToShowInterstitial(const std::string& zone, bool isEnter) {
    if (AdAllowedStatus() == AdAllowedType::PROHIBITED) return false;
    if (!running_) {
        Debugger::Warning("AdManager.IsPossibleToShowInterstitial Running is false");
        return false;
    }
    if (!useInterstitial_) return false;
    if (!interstitialInst_) {
        Debugger::Assert(false, "AdManager.IsPossibleToShowInterstitial InterstitialInst is null");
        return false;
    }
    if (!Config()) {
        Debugger::Assert(false, "AdManager.IsPossibleToShowInterstitial configuration is null");
        return false;
    }
    if (!IsTimeToShow(zone, isEnter)) {
        Debugger::Verbose(
            fmt::format("AdManager.IsPossibleToShowInterstitial({}, {}) not time to show", zone, isEnter));
        return false;
    }
    // The one-time skip is spent here, after the zone and interval checks, so a request refused by
    // those leaves it for the next one.
    if (skipInterstitial_) {
        skipInterstitial_ = false;
        Debugger::Verbose("Flag skipInterstitial is true.");
        return false;
    }
    if (AdAllowedStatus() == AdAllowedType::RESTRICTED) return true;
    if (interstitialInst_->IsLoaded(zone)) return true;
    Debugger::Verbose(
        fmt::format("AdManager.IsPossibleToShowInterstitial({}, {}) not loaded", zone, isEnter));
    return false;
}

void AdManager::ShowInterstitial(const std::string& zone, bool isEnter,
                                 std::function<void(Interstitial::Result)> onClose) {
    Debugger::Assert(!zone.empty(), "AdManager.ShowInterstitial zone is null");
    if (!IsPossibleToShowInterstitial(zone, isEnter)) {
        CallbackNextFrame(onClose, Interstitial::Result::NOT_POSSIBLE_TO_SHOW);
        return;
    }
    OnPrevShow.Emit(AdType::INTERSTITIAL);
    videoAdShown_ = false;
    LockScreen();
    auto show = std::make_shared<FullScreenShow>();
    if (useAdsChecker_) {
        AdsChecker::Ready();
        AdsChecker::SetDurationLimit(adsCheckerInterstitialLimit_);
        AdsChecker::SetAlertCallback([zone, this](bool answer) {
            PromotionHooks::Instance().LogEvent(
                "AdsChecker", {answer ? "True" : "False", "INTERSTITIAL", zone,
                               interstitialInst_ ? interstitialInst_->GetNetworkAdapterName() : "unknown"});
        });
    }
    // The ad's own close, the killer and a failed start share this one function. show lives as
    // long as one of them holds it, and its flag lets the first result through and drops the rest.
    auto closed = std::make_shared<std::function<void(Interstitial::Result)>>(
        [this, show, onClose](Interstitial::Result result) { OnInterstitialClosed(*show, result, onClose); });
    if (useAdsKiller_) {
        AdsKiller::ReserveKillAds(adsKillerWaitSeconds_, [this, closed] {
            useAdsKiller_ = false;
            (*closed)(Interstitial::Result::CLOSED);
        });
    }
    // weak_from_this needs a manager held by a shared_ptr, as InstallAds makes it; without one the
    // task would find nothing to lock and end without a close.
    tasks_.Start(ShowInterstitialLater(weak_from_this(), zone, std::move(closed)));
}

host::Task<> AdManager::ShowInterstitialLater(
    std::weak_ptr<AdManager> weak, std::string zone,
    std::shared_ptr<std::function<void(Interstitial::Result)>> closed) {
    co_await host::Delay(1.0, host::TimeKind::Real);
    auto self = weak.lock();
    if (!self) co_return;
    // The object is checked again after the one-second wait. Reporting the failure through closed,
    // not just returning, is what unlocks the screen and releases the cover.
    if (!self->interstitialInst_) {
        (*closed)(Interstitial::Result::SHOW_FAILED);
        co_return;
    }
    const AdType type = self->interstitialInst_->adType;
    AdManager* manager = self.get();
    self->interstitialInst_->Show(
        zone,
        [manager, type] {
            manager->OnShown.Emit(type);
            manager->interAdShown_ = true;
        },
        [closed](Interstitial::Result result) { (*closed)(result); });
}

void AdManager::OnInterstitialClosed(FullScreenShow& show, Interstitial::Result result,
                                     const std::function<void(Interstitial::Result)>& onClose) {
    // Late or repeated reports end here, so unlocking, counting and onClose happen once per show.
    if (!show.Close()) return;
    if (result == Interstitial::Result::CLICKED || result == Interstitial::Result::CLOSED)
        PromotionHooks::Instance().AddActionEvent("AEO_INADS", 1);
    // Unlocked before onClose, so the caller's code doesn't run under this show's lock. While it
    // runs, the count and last display time still hold their old values.
    foundation::ScreenLock::Unlock();
    if (onClose) onClose(result);
    SetImpressionCount(impressionCount_ + 1);
    SetLastDisplayTime(Now());
    OnClosed.Emit(interstitialInst_ ? interstitialInst_->adType : AdType::INTERSTITIAL);
}

// Unlike interstitials, videos aren't held back by zones, intervals, skips or running_. RESTRICTED
// answers true without a loaded ad; a LOAD_TIMEOUT reported after that is treated apart in
// OnVideoClosed.
bool AdManager::IsPossibleToShowVideo() const {
    if (AdAllowedStatus() == AdAllowedType::PROHIBITED || !Config()) return false;
    if (!videoInst_) {
        Debugger::Verbose("AdManager.IsPossibleToShowVideo video instance is null");
        return false;
    }
    return AdAllowedStatus() == AdAllowedType::RESTRICTED || videoInst_->IsLoaded();
}

void AdManager::ShowVideo(const std::string& zone, std::function<void(Video::Result)> onClose) {
    Debugger::Assert(!zone.empty(), "AdManager.ShowVideo zone is null");
    Debugger::Assert(static_cast<bool>(onClose), "AdManager.ShowVideo onClose is null");
    if (!IsPossibleToShowVideo()) {
        CallbackNextFrame(onClose, Video::Result::NOT_POSSIBLE_TO_SHOW);
        return;
    }
    OnPrevShow.Emit(AdType::VIDEO);
    LockScreen();
    auto show = std::make_shared<FullScreenShow>();
    if (useAdsChecker_) {
        AdsChecker::Ready();
        AdsChecker::SetDurationLimit(adsCheckerVideoLimit_);
        AdsChecker::SetAlertCallback([zone, this](bool answer) {
            PromotionHooks::Instance().LogEvent(
                "AdsChecker", {answer ? "True" : "False", "VIDEO", zone,
                               videoInst_ ? videoInst_->GetNetworkAdapterName() : "unknown"});
        });
    }
    const double invokeTime = Now();
    auto closed = std::make_shared<std::function<void(Video::Result)>>(
        [this, show, invokeTime, zone, onClose](Video::Result result) {
            OnVideoClosed(*show, invokeTime, zone, result, onClose);
        });
    if (useAdsKiller_) {
        AdsKiller::ReserveKillAds(adsKillerWaitSeconds_, [this, closed] {
            useAdsKiller_ = false;
            (*closed)(Video::Result::COMPLETE_SHOW);
        });
    }
    const AdType type = videoInst_->adType;
    videoInst_->Show(
        zone, [this, type] { OnShown.Emit(type); }, [closed](Video::Result result) { (*closed)(result); });
}

void AdManager::OnVideoClosed(FullScreenShow& show, double invokeTime, const std::string& zone,
                              Video::Result result, const std::function<void(Video::Result)>& onClose) {
    // Called ahead of the first-close check, so the resolver is told of the close even by a
    // repeated report.
    AdManagerVideoClosedCallbackSafeResolver::SetResolved();
    if (!show.Close()) return;
    const AdType type = videoInst_ ? videoInst_->adType : AdType::VIDEO;
    // Under RESTRICTED a video may be shown without being loaded, so a timeout returns before the
    // counting: impressions and last display time stay, and the next interstitial isn't delayed.
    if (result == Video::Result::LOAD_TIMEOUT && AdAllowedStatus() == AdAllowedType::RESTRICTED) {
        Debugger::Verbose(
            "Called AdManager:ShowVideoAd.CloseCallback [RestrictedAds]  Skipped because LoadTimeout");
        foundation::ScreenLock::Unlock();
        if (onClose) onClose(Video::Result::LOAD_TIMEOUT);
        OnClosed.Emit(type);
        return;
    }
    const auto& hooks = PromotionHooks::Instance();
    // A cancel at kRewardAfterSeconds or later becomes COMPLETE_SHOW, so the caller sees a
    // finished video. The time runs from the ShowVideo call, loading included. This has to come
    // before the action event below, which tests the changed result.
    if (result == Video::Result::USER_CANCELED && Now() - invokeTime >= kRewardAfterSeconds) {
        hooks.LogEvent(
            "UserCanceledRewardAds",
            {"USER_CANCELED", "VIDEO", zone, videoInst_ ? videoInst_->GetNetworkAdapterName() : "unknown"});
        result = Video::Result::COMPLETE_SHOW;
    }
    if (result == Video::Result::COMPLETE_SHOW) hooks.AddActionEvent("AEO_RVADS", 1);
    foundation::ScreenLock::Unlock();
    if (onClose) onClose(result);
    SetImpressionCount(impressionCount_ + 1);
    SetLastDisplayTime(Now());
    OnClosed.Emit(type);
}

void AdManager::OnEnterFromApplicationPause() {
    Debugger::Verbose("Admanager.OnEnterFromApplicationPauseEvent");
    const bool storeHasAds = ApplicationUtil::IsGoogleStore() || ApplicationUtil::IsAppleStore() ||
                             ApplicationUtil::IsAmazonStore();
    if (!storeHasAds) {
        Debugger::Verbose("Admanager.OnEnterFromApplicationPauseEvent resume interstitial not available");
        return;
    }
    if (!videoAdShown_) {
        // Runs a frame later and checks Instance() again, so a manager that is no longer current
        // by then shows nothing. ShowInterstitial still applies its zone and interval checks to
        // "resume".
        foundation::TaskRunner::Instance().DoNextFrame([this] {
            if (Instance() == this) ShowInterstitial("resume", true);
        });
    }
    videoAdShown_ = false;
}

void InstallAds(host::App& app) {
    auto& state = app.Service<AdState>();
    if (state.owned) return;
    state.owned = std::make_shared<AdManager>();
    AdManager* manager = state.owned.get();
    InstallHouseAds(app);
    state.onEnterFromPause = Platform::Instance().OnEnterFromApplicationPause.Connect([manager] {
        // Instance() is null until Initialize has run, so a return from the background before that
        // is ignored.
        if (AdManager::Instance() == manager) manager->OnEnterFromApplicationPause();
    });
    Module::Instance().AddModuleContext(state.owned, "AdManager");
}

}  // namespace platform::promotion
