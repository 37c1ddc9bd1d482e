/*
 * Fills the game's interstitial, rewarded and banner slots with ads from its own backend. A load
 * posts the format and ad unit, waits out the creative's stated delay and leaves the ad in the
 * format object; the full-screen formats then hand it to HouseAdScreen, a prefab that times itself
 * frame by frame. The screen reports back through callbacks that hold weak pointers, and the
 * format object turns these into impression logs, revenue and a result for the caller. Loads asked
 * before HouseMediationHelper::Initialize wait in a queue kept as an app service. When ads are
 * restricted, a show without a loaded ad starts the load itself, and a timed window decides
 * whether that ad may still appear.
 */
#include "platform/promotion/house_ads.h"

#include <fmt/format.h>

#include <algorithm>

#include "foundation/core/task_runner.h"
#include "foundation/diagnostics/debugger.h"
#include "foundation/scene/screen_lock.h"
#include "host/audio/sound.h"
#include "host/core/app.h"
#include "host/core/cancellation.h"
#include "host/core/log.h"
#include "host/core/scheduler.h"
#include "host/prefab/prefab.h"
#include "host/render/graphics.h"
#include "host/scene/node.h"
#include "host/scene/scene.h"
#include "host/text/label.h"
#include "platform/analytics/event_parameters.h"
#include "platform/backend/backend_request.h"
#include "platform/config/backend_config.h"
#include "platform/core/platform.h"
#include "platform/native/native_interface.h"
#include "platform/promotion/ad_manager.h"
#include "platform/promotion/ad_watchdogs.h"
#include "platform/promotion/promotion_hooks.h"

namespace platform::promotion {
namespace {

using foundation::Debugger;

// Both the network name a format's configured network is compared with and the "mediation" value
// of the revenue event.
constexpr const char* kNetworkType = "house";
constexpr double kRetrySeconds = 30.0;

// Body of the load request; the strings in Fields are its JSON keys. npa is 1 when the player must
// not get personalized ads, else 0.
struct RequestParam {
    std::string format;
    std::string adUnit;
    int npa = 0;
    template <class V>
    void Fields(V& v) {
        v("format", format);
        v("adUnit", adUnit);
        v("npa", npa);
    }
};

// An ad counts as delivered only when fill is true and ad is present; HouseAdNetwork::Load checks
// both.
struct RequestAnswer : BackendResult {
    bool fill = false;
    std::optional<HouseAd> ad;
    template <class V>
    void Fields(V& v) {
        // The base fields come along because Load reads result and reason to explain a refusal.
        BackendResult::Fields(v);
        v("fill", fill);
        v("ad", ad);
    }
};

// Reads the address and time-out once, on construction, so a configuration that changes afterwards
// does not reach an existing client. The client is optional because it can be built only after the
// record has been looked up.
struct NetworkClient {
    NetworkClient() {
        auto& config = ServiceConfig<HouseAdsConfig>::Instance();
        const HouseAdsConfig* record = config.Record();
        client.emplace("HouseAds", record ? ConfigManager::ResolveUrl(record->url) : "",
                       static_cast<float>(config.TimeOutSec()));
    }
    std::optional<BackendClient> client;
};

// Lives as an app service, so the format objects and HouseMediationHelper see the same start flag
// and the same queue.
struct MediationState {
    bool initialized = false;
    bool muted = false;
    std::deque<std::function<void()>> afterInit;
};
MediationState& Mediation() {
    return host::App::Get().Service<MediationState>();
}

// The word sent as the request's format. Interstitial leaves the switch and shares the final
// return, which also covers a value outside the enum.
std::string_view FormatName(HouseAdFormat format) {
    switch (format) {
        case HouseAdFormat::Rewarded:
            return "rewarded";
        case HouseAdFormat::Banner:
            return "banner";
        case HouseAdFormat::Interstitial:
            break;
    }
    return "interstitial";
}

double Now() {
    return host::App::Get().Time().realTime;
}

// The order of the values matters: outcome word, zone, adapter, format, and for "delay" the
// seconds as well. A show that runs through logs "chance" when asked, "delay" when the screen
// opens, then "success" or "fail" at its close.
void LogImpression(std::vector<std::string> values) {
    PromotionHooks::Instance().LogEvent("impression", values);
}

// What every full-screen format shares: the loaded ad, the status, the restricted-mode window
// and the retries.
template <class Base>
class HouseFullScreen : public Base, public std::enable_shared_from_this<HouseFullScreen<Base>> {
  public:
    using Status = typename Base::Status;

    HouseFullScreen(std::string key, std::string network, HouseAdFormat format)
        : key_(std::move(key)), networkInConfig_(std::move(network)), format_(format) {}

    // The name outlives the ad: it is not cleared when the ad is destroyed, so the "chance" line
    // of a show with nothing loaded carries the adapter of the last ad, and "unknown" appears only
    // until a first ad has named one.
    std::string GetNetworkAdapterName() const override {
        return adapterName_.empty() ? std::string("unknown") : adapterName_;
    }
    Status CurrentStatus() const noexcept { return status_; }

  protected:
    // Starts a load; `done` hears whether an ad arrived.
    void StartLoad() {
        // Marked before the request goes out, so that a second Load finds neither None nor Init
        // and is turned away while this one runs.
        status_ = Status::Loading;
        std::weak_ptr<HouseFullScreen> weak = this->shared_from_this();
        tasks_.Start(LoadAsync(weak, key_, format_));
    }

    // Static, with the key and format passed by value, because the format object may be gone
    // before the answer comes. Only the weak pointer leads back to it, and a dead one drops the
    // answer.
    static host::Task<> LoadAsync(std::weak_ptr<HouseFullScreen> weak, std::string key,
                                  HouseAdFormat format) {
        HouseAdLoad load = co_await HouseAdNetwork::Load(format, key);
        auto self = weak.lock();
        if (!self) co_return;
        if (load.ad) {
            self->ad_ = std::move(load.ad);
            self->OnLoaded();
        } else {
            self->OnLoadFailed(load.error);
        }
    }

    void ScheduleRetry() { tasks_.Start(RetryLater(this->weak_from_this())); }

    static host::Task<> RetryLater(std::weak_ptr<HouseFullScreen> weak) {
        co_await host::Delay(kRetrySeconds, host::TimeKind::Real);
        if (auto self = weak.lock()) {
            // LoadNow refuses a Loading status, which OnLoadFailed left in place to block loads
            // during the wait, so the status must go back to Init first. The empty callback keeps
            // the listener of the earlier load.
            self->status_ = Status::Init;
            self->Load({});
        }
    }

    // A restricted-mode show whose window is open and whose ad has not come yet.
    bool WaitingForRestrictedAd() const noexcept { return restrictAdsCanShow_ && !restrictAdsDidShowOnTime_; }

    // The restricted mode's window: the ad must be on screen within it, else the show ends.
    void OpenRestrictedWindow(std::function<void()> missed) {
        restrictAdsCanShow_ = true;
        restrictAdsDidShowOnTime_ = false;
        tasks_.Start(CloseRestrictedWindow(this->weak_from_this(), std::move(missed)));
    }

    static host::Task<> CloseRestrictedWindow(std::weak_ptr<HouseFullScreen> weak,
                                              std::function<void()> missed) {
        co_await host::Delay(AdManager::RestrictedAdShowingSec, host::TimeKind::Real);
        // The missed callbacks capture a bare this. The strong pointer taken here keeps the object
        // alive while they run, so it must stay in scope until after the call.
        auto self = weak.lock();
        if (!self) co_return;
        self->restrictAdsCanShow_ = false;
        // The screen lock is released when the window ends, whether or not the ad appeared in
        // time.
        foundation::ScreenLock::Unlock();
        if (!self->restrictAdsDidShowOnTime_) missed();
    }

    // The ad arrived: it can be shown, and in the restricted mode it shows now when its show
    // is still waiting for it.
    void OnLoaded() {
        Debugger::Verbose(fmt::format("{} ad loaded with response : {}", Name(), ad_->adId));
        counted_ = false;
        status_ = Status::Loaded;
        // A configured network other than "house" names the adapter itself; with "house" the name
        // comes from the ad. This must precede ShowNow, whose log lines use the name.
        adapterName_ = networkInConfig_ != kNetworkType ? networkInConfig_ : ad_->adapter;
        if (this->admanagerCallback.OnAdLoad) this->admanagerCallback.OnAdLoad(true);
        // An ad that comes after the window has closed is not shown here. It stays Loaded, and the
        // next Show in the restricted mode puts it up at once.
        if (AdManager::AdAllowedStatus() == AdAllowedType::RESTRICTED && restrictAdsCanShow_) {
            ShowNow(currentZone_);
            restrictAdsDidShowOnTime_ = true;
        }
    }
    // No ad: tried again 30 s later, except in the restricted mode, which loads only to show.
    void OnLoadFailed(const std::string& error) {
        Debugger::Verbose(fmt::format("{} ad failed to load an ad with error : {}", Name(), error));
        // Must come before the status is set below: the interstitial's Destroy puts the status to
        // Init, which would open the object to loads during the retry wait.
        this->Destroy();
        if (this->admanagerCallback.OnAdLoad) this->admanagerCallback.OnAdLoad(false);
        if (AdManager::AdAllowedStatus() == AdAllowedType::RESTRICTED) {
            status_ = Status::Init;
        } else {
            status_ = Status::Loading;  // not loadable until the retry
            ScheduleRetry();
        }
    }
    // Puts the loaded ad on screen for the zone; its close reports the show's result.
    void ShowNow(const std::string& zone) {
        status_ = Status::Show;
        targetZone_ = zone;
        showInvokeTime_ = Now();
        // Each show starts uncounted; the screen's events may set this before the close, and the
        // close reads it.
        counted_ = false;
        OnShowStarting();
        std::weak_ptr<HouseFullScreen> weak = this->shared_from_this();
        HouseAdEvents events;
        // The events hold weak pointers because the screen lives in the persistent scene and can
        // outlast the format object. Should that object be gone, the event does nothing.
        events.opened = [weak] {
            auto me = weak.lock();
            if (!me) return;
            LogImpression({"delay", me->targetZone_, me->GetNetworkAdapterName(), me->ImpressionType(),
                           fmt::format("{:.2f}", Now() - me->showInvokeTime_)});
            me->OnOpened();
            if (me->admanagerCallback.OnAdShown) me->admanagerCallback.OnAdShown();
        };
        events.impression = [weak] {
            // An interstitial counts once its impression is reported. A video ignores this event
            // and counts only through rewardEarned, so watching past the impression alone earns
            // nothing.
            if (auto me = weak.lock(); me && me->format_ == HouseAdFormat::Interstitial) me->counted_ = true;
        };
        events.rewardEarned = [weak] {
            if (auto me = weak.lock()) me->counted_ = true;
        };
        events.paid = [weak] {
            if (auto me = weak.lock(); me && me->ad_)
                HouseMediationHelper::SendAdRevenueEvent(me->RevenueType(), *me->ad_);
        };
        events.closed = [weak] {
            auto me = weak.lock();
            if (!me) return;
            LogImpression({me->counted_ ? "success" : "fail", me->targetZone_, me->GetNetworkAdapterName(),
                           me->ImpressionType()});
            // OnCounted and ResultOf both need counted_, which Closed clears, so Closed comes
            // last.
            if (me->counted_) me->OnCounted();
            me->Closed(me->ResultOf(me->counted_));
        };
        // A null result means the screen never took the events, so no closed event will follow.
        // The failure is therefore logged and answered here, without risk of a second answer.
        if (!HouseAdScreen::Show(*ad_, format_, std::move(events))) {
            Debugger::Verbose(fmt::format(
                "House{}] OnAdFullScreenContentFailed Reason : the ad's screen does not load", Name()));
            LogImpression({"fail", targetZone_, GetNetworkAdapterName(), ImpressionType()});
            Closed(Base::Result::SHOW_FAILED);
        }
    }

    // The show is over: its caller hears the result, and a new ad loads when ads run freely.
    void Closed(typename Base::Result result) {
        // The video's Destroy leaves the status alone, so this line is what lets the Load at the
        // end be accepted.
        status_ = Status::Init;
        // Taken before the call because a video gives its callback away here, so a callback that
        // leads back into this object cannot be answered twice for one close.
        auto closed = TakeClosedCallback();
        counted_ = false;
        if (closed) closed(result);
        this->Destroy();
        if (AdManager::AdAllowedStatus() == AdAllowedType::ALL) this->Load({});
    }

    // Used in debug messages only; the impression log uses ImpressionType.
    virtual const char* Name() const = 0;
    // The format's word in the impression log ("INTERSTITIAL", "VIDEO") and its revenue's type.
    virtual const char* ImpressionType() const = 0;
    virtual AdType RevenueType() const = 0;
    // A show that counts (an interstitial seen long enough, a video played to its end) and one
    // that does not, as the format reports them.
    virtual typename Base::Result ResultOf(bool counted) const = 0;
    virtual std::function<void(typename Base::Result)> TakeClosedCallback() = 0;
    virtual void OnShowStarting() {}
    virtual void OnOpened() {}
    virtual void OnCounted() {}

    std::string key_;
    // The network the factory was given; it decides in OnLoaded where the adapter's name comes
    // from.
    std::string networkInConfig_;
    HouseAdFormat format_;
    std::string adapterName_;
    std::optional<HouseAd> ad_;
    // Usual round: None, Init, Loading, Loaded, Show, then Init again after the close. A failed
    // load goes back to Init in the restricted mode, and otherwise stays Loading until the retry.
    Status status_ = Status::None;
    double showInvokeTime_ = 0;
    // targetZone_ is the zone of the show on screen and goes into its log lines, while
    // currentZone_ remembers the zone of a restricted show whose ad is still loading.
    std::string targetZone_;
    std::string currentZone_;
    // Whether the current show has earned its better result: the impression for an interstitial,
    // the reward for a video.
    bool counted_ = false;
    // True while the restricted window is open. restrictAdsDidShowOnTime_ tells the window's end
    // that the show was dealt with, so the missed callback stays silent.
    bool restrictAdsCanShow_ = false;
    bool restrictAdsDidShowOnTime_ = false;
    host::Handle<HouseAdScreen> screen_;
    host::TaskScope tasks_{"HouseAds"};
};

class HouseInterstitial final : public HouseFullScreen<Interstitial> {
  public:
    using HouseFullScreen::HouseFullScreen;

    bool IsLoadedImpl(const std::string&) const override { return status_ == Status::Loaded; }
    bool IsLoadableImpl() const override { return status_ == Status::None || status_ == Status::Init; }
    void Initialize() override { Debugger::Verbose("HouseInterstitial] Initialize"); }

    void Load(std::function<void(bool)> callback) override {
        // The action may sit in the start queue for a long time, so it holds the object weakly.
        // The cast back is sound because the pointer was taken from this very object.
        std::weak_ptr<HouseFullScreen> weak = shared_from_this();
        HouseMediationHelper::DoWithInitSafety([weak, callback = std::move(callback)]() mutable {
            if (auto self = std::static_pointer_cast<HouseInterstitial>(weak.lock()))
                self->LoadNow(std::move(callback));
        });
    }

    void Show(const std::string& zone, std::function<void()> onShown,
              std::function<void(Result)> onClosed) override {
        LogImpression({"chance", zone, GetNetworkAdapterName(), "INTERSTITIAL"});
        if (status_ == Status::Show || WaitingForRestrictedAd()) {
            // One ad up at a time, or on its way in the restricted mode: that show keeps its
            // callbacks, and this call fails by its own.
            foundation::TaskRunner::Instance().DoNextFrame([onClosed = std::move(onClosed)] {
                if (onClosed) onClosed(Result::SHOW_FAILED);
            });
            return;
        }
        admanagerCallback.OnAdShown = std::move(onShown);
        admanagerCallback.OnAdClosed = std::move(onClosed);
        if (AdManager::AdAllowedStatus() == AdAllowedType::RESTRICTED) {
            if (status_ != Status::Loaded) {
                // Set before the load starts, because OnLoaded passes this zone to ShowNow when
                // the ad arrives.
                currentZone_ = zone;
                Load({});
                const double invoked = Now();
                OpenRestrictedWindow([this, invoked] {
                    Debugger::Verbose(
                        fmt::format("HouseInterstitial.Show : RestrictedAds : Couldn't show interstitial Ads "
                                    "on time. (in {} sec)",
                                    Now() - invoked));
                    // Closed puts the status back to Init even while the request is still out; an
                    // ad arriving afterwards makes it Loaded for a later show.
                    Closed(Result::SHOW_FAILED);
                });
                return;
            }
            ShowNow(zone);
            return;
        }
        Debugger::Assert(ad_.has_value(), "HouseInterstitial] OnShow() : ad is null");
        if (!ad_ || status_ != Status::Loaded) {
            Debugger::Assert(false, "HouseInterstitial] OnShow() : ad is not loaded");
            // Copied rather than moved, so the manager's callback stays registered, as it does
            // after an ordinary close.
            auto closed = admanagerCallback.OnAdClosed;
            foundation::TaskRunner::Instance().DoNextFrame([closed] {
                if (closed) closed(Result::NOT_LOADED);
            });
            return;
        }
        ShowNow(zone);
    }

    // Unlike the video's Destroy, this resets the status even with no ad held, so a caller that
    // needs another status must set it afterwards.
    void Destroy() override {
        if (ad_) Debugger::Verbose("HouseInterstitial] ad object Destroyed");
        ad_.reset();
        status_ = Status::Init;
    }

  private:
    void LoadNow(std::function<void(bool)> callback) {
        // Dropping a held ad also returns the status to Init, so a Load over a Loaded ad fetches a
        // new one instead of being refused.
        if (ad_) Destroy();
        if (status_ == Status::None) status_ = Status::Init;
        if (!IsLoadableImpl()) {
            Debugger::Warning(fmt::format("HouseInterstitial] Load(). Not loadable status : {}",
                                          static_cast<int>(status_)));
            return;
        }
        // An empty callback keeps the listener already set, so the retry and the reload after a
        // close, which both pass {}, still report to it.
        if (callback) admanagerCallback.OnAdLoad = std::move(callback);
        StartLoad();
    }

    const char* Name() const override { return "Interstitial"; }
    const char* ImpressionType() const override { return "INTERSTITIAL"; }
    AdType RevenueType() const override { return AdType::INTERSTITIAL; }
    // CLICKED means here that the impression was reported before the close; no click is looked
    // for. Closing before kImpressionSeconds gives CLOSED.
    Result ResultOf(bool counted) const override { return counted ? Result::CLICKED : Result::CLOSED; }
    // Kept for a later show: the manager sets it again with each.
    std::function<void(Result)> TakeClosedCallback() override { return admanagerCallback.OnAdClosed; }
    // Called from the closed event of a counted show, so it is logged at most once per show and
    // not for one shut too early.
    void OnCounted() override {
        PromotionHooks::Instance().LogAttributionEvent(
            "af_ad_clicked",
            {{"ad_type", "interstitial"}, {"ad_network", GetNetworkAdapterName()}, {"ad_zone", targetZone_}});
    }
};

class HouseVideo final : public HouseFullScreen<Video> {
  public:
    using HouseFullScreen::HouseFullScreen;

    // Leaves the status as it is. Closed sets Init itself before it calls this.
    void Destroy() override {
        if (!ad_) {
            Debugger::Verbose("HouseVideo] Destroy() : ad instance is null");
            return;
        }
        ad_.reset();
        Debugger::Verbose("HouseVideo] ad object Destroyed");
    }
    bool IsLoadedImpl() const override { return status_ == Status::Loaded; }
    bool IsLoadableImpl() const override { return status_ == Status::None || status_ == Status::Init; }
    void Initialize() override { status_ = Status::Init; }
    bool IsAvailableImpl() const override { return status_ == Status::Loaded && ad_.has_value(); }

    void Load(std::function<void(bool)> callback) override {
        std::weak_ptr<HouseFullScreen> weak = shared_from_this();
        HouseMediationHelper::DoWithInitSafety([weak, callback = std::move(callback)]() mutable {
            if (auto self = std::static_pointer_cast<HouseVideo>(weak.lock()))
                self->LoadNow(std::move(callback));
        });
    }

    void Show(const std::string& zone, std::function<void()> onShown,
              std::function<void(Result)> onClosed) override {
        LogImpression({"chance", zone, GetNetworkAdapterName(), "VIDEO"});
        if (onShown) admanagerCallback.OnAdShown = std::move(onShown);
        // Copied, not moved, because the resolver registered next needs the same callback.
        if (onClosed) admanagerCallback.OnRewarded = onClosed;
        Video::RegisterClosedCallbackSafeResolver(onClosed, Result::COMPLETE_SHOW, 2.0f);
        if (AdManager::AdAllowedStatus() == AdAllowedType::RESTRICTED) {
            if (status_ != Status::Loaded) {
                currentZone_ = zone;
                // While an earlier load is still running, LoadNow turns this one away without a
                // word, and the earlier load's ad then serves the window opened below.
                Load({});
                const double invoked = Now();
                OpenRestrictedWindow([this, invoked] {
                    Debugger::Verbose(fmt::format(
                        "HouseVideo.Show [RestrictedAds] Couldn't show video Ads on time. (in {} sec)",
                        Now() - invoked));
                    // This path does not go through Closed: the status stays as it is, so a load
                    // still running can end as Loaded and serve the next show. Emptying OnRewarded
                    // before the call keeps the answer to one.
                    if (auto rewarded = std::exchange(admanagerCallback.OnRewarded, nullptr))
                        rewarded(Result::LOAD_TIMEOUT);
                });
                return;
            }
            ShowNow(zone);
            return;
        }
        Debugger::Assert(ad_.has_value(), "HouseVideo] Show() : ad is null");
        if (!IsAvailableImpl()) {
            // A video reported loaded that cannot show still ends through its close, so that the
            // manager lets the screen go and answers its caller.
            Debugger::Assert(false, "HouseVideo] Show() : ad is not loaded");
            auto rewarded = std::exchange(admanagerCallback.OnRewarded, nullptr);
            foundation::TaskRunner::Instance().DoNextFrame([rewarded] {
                if (rewarded) rewarded(Result::SHOW_FAILED);
            });
            return;
        }
        ShowNow(zone);
    }

  private:
    void LoadNow(std::function<void(bool)> callback) {
        if (ad_) Destroy();
        if (status_ == Status::None) Initialize();
        // A refused load is answered at once through its own callback, and the listener of the
        // load already running is left untouched.
        if (status_ != Status::Init) {
            if (callback) callback(false);
            return;
        }
        if (callback) admanagerCallback.OnAdLoad = std::move(callback);
        StartLoad();
    }

    const char* Name() const override { return "Rewarded"; }
    const char* ImpressionType() const override { return "VIDEO"; }
    AdType RevenueType() const override { return AdType::VIDEO; }
    Result ResultOf(bool counted) const override {
        return counted ? Result::COMPLETE_SHOW : Result::USER_CANCELED;
    }
    // Answered once: the safe resolver may not hear the same close again.
    std::function<void(Result)> TakeClosedCallback() override {
        return std::exchange(admanagerCallback.OnRewarded, nullptr);
    }
    void OnShowStarting() override {
        // Set before the screen goes up. The manager may be absent, in which case there is nothing
        // to tell.
        if (auto* manager = AdManager::Instance()) manager->SetVideoAdShown(true);
    }
    // Coming back from the ad is not the player returning from the background.
    void OnOpened() override { Platform::SetRecoverPoint("rewardvideoads"); }
};

// A banner keeps its ad and a strip at the bottom of the screen; the game runs without banners,
// so the strip is only the ad's card scaled down.
class HouseBanner final : public Banner, public std::enable_shared_from_this<HouseBanner> {
  public:
    // created_ is tracked apart from this status: the queries below are false without it, whatever
    // the status says.
    enum class Status { None, Init, Loading, Loaded, Show, Hide };

    HouseBanner(std::string key, AdSize size) : key_(std::move(key)), size_(size) {}

    // Waits for the start as a whole, so that an existing banner is not torn down before a new
    // load can begin.
    void Reload() override {
        std::weak_ptr<HouseBanner> weak = shared_from_this();
        HouseMediationHelper::DoWithInitSafety([weak] {
            auto self = weak.lock();
            if (!self) return;
            self->Destroy();
            self->Initialize();
            // This passes through DoWithInitSafety again. When Reload itself runs from the start
            // queue, the flag is still false, so the load joins the back of that queue and runs in
            // the same pass.
            self->Load({});
        });
    }
    void Initialize() override {
        created_ = true;
        status_ = Status::None;
    }
    void Load(std::function<void(bool)> callback) override {
        std::weak_ptr<HouseBanner> weak = shared_from_this();
        HouseMediationHelper::DoWithInitSafety([weak, callback = std::move(callback)]() mutable {
            auto self = weak.lock();
            if (!self) return;
            if (!self->created_) {
                Debugger::Verbose("HouseBanner] Load : Banner Instance is null");
                return;
            }
            // An empty callback leaves the earlier listener in place, which is how Reload still
            // reports to it.
            if (callback) self->admanagerCallback.OnAdLoad = std::move(callback);
            self->status_ = Status::Loading;
            self->tasks_.Start(LoadAsync(weak, self->key_));
        });
    }
    int GetBannerHeightInPixel() override {
        auto* mediation = AdManager::MediationHelper();
        return mediation ? mediation->GetBannerHeightInPixel(size_) : 0;
    }
    void Show() override {
        // Ignored until an ad has loaded; a hidden banner counts as loaded and can be shown again.
        if (IsLoadedImpl()) status_ = Status::Show;
    }
    void Destroy() override {
        if (!created_) return;
        // Hide asks IsVisibleImpl, which needs created_, so it must run before the flag is
        // cleared.
        Hide();
        created_ = false;
        ad_.reset();
        status_ = Status::Init;
    }
    void Hide() override {
        if (IsVisibleImpl()) status_ = Status::Hide;
    }
    bool IsVisibleImpl() const override { return created_ && status_ == Status::Show; }
    bool IsLoadableImpl() const override {
        return created_ && (status_ == Status::None || status_ == Status::Init);
    }
    // Loaded, Show and Hide all mean that an ad is held, so hiding a banner does not make it
    // loadable again.
    bool IsLoadedImpl() const override {
        return created_ && (status_ == Status::Loaded || status_ == Status::Show || status_ == Status::Hide);
    }
    bool IsHiddenImpl() const override { return created_ && status_ == Status::Hide; }

  private:
    static host::Task<> LoadAsync(std::weak_ptr<HouseBanner> weak, std::string key) {
        HouseAdLoad load;
        try {
            load = co_await HouseAdNetwork::Load(HouseAdFormat::Banner, key);
        } catch (const host::Cancelled&) {
            // A cancelled load ends quietly: no listener is called and the status is not touched.
            co_return;
        }
        auto self = weak.lock();
        if (!self) co_return;
        if (!load.ad) {
            Debugger::Verbose("HouseBanner] OnBannerAdLoadFailed Reason : " + load.error);
            if (self->admanagerCallback.OnAdLoad) self->admanagerCallback.OnAdLoad(false);
            co_return;
        }
        self->ad_ = std::move(load.ad);
        // With two loads overlapping, the first ad may already be shown or hidden when the second
        // arrives. The status is then kept and only the ad is swapped.
        if (!self->IsLoadedImpl()) self->status_ = Status::Loaded;
        // A banner has no HouseAdScreen to raise a paid event, so its revenue is reported on each
        // successful load.
        HouseMediationHelper::SendAdRevenueEvent(AdType::BANNER, *self->ad_);
        if (self->admanagerCallback.OnAdLoad) self->admanagerCallback.OnAdLoad(true);
    }

    std::string key_;
    AdSize size_;
    bool created_ = false;
    Status status_ = Status::None;
    std::optional<HouseAd> ad_;
    host::TaskScope tasks_{"HouseBanner"};
};

}  // namespace

std::string HouseAdNetwork::NonPersonalizedAds() {
    // Korea's terms window asks for targeted ads as well: an answer there is kept as one is
    // where the law needs consent.
    const bool asked =
        Platform::IsEU() || NativeInterface::GetCurrentLocaleID().find("KR") != std::string::npos;
    // Outside the EU and without "KR" in the locale the answer is "0" whatever the player agreed
    // to. With the locale "ko-KR" it is "1" until targeted ads are agreed to, then "0".
    return asked && !Platform::Instance().IsTargetingAdsAgreed() ? "1" : "0";
}

// Ends in either an ad or an error text, and waits as long as a real creative would take. The ad
// unit is taken by value because the coroutine outlives the caller's string.
host::Task<HouseAdLoad> HouseAdNetwork::Load(HouseAdFormat format, std::string adUnit) {
    const BackendClient& client = *host::App::Get().Service<NetworkClient>().client;
    RequestParam param{std::string(FormatName(format)), adUnit, NonPersonalizedAds() == "1" ? 1 : 0};
    auto answer = co_await client.Post<RequestAnswer>("/Request", foundation::ToJson(param));
    // Three kinds of failure are told apart from here on: no usable answer, an answer whose result
    // is "failure", and a valid answer without an ad. Where the first or last brings no reason, a
    // text is filled in.
    if (!answer)
        co_return HouseAdLoad{std::nullopt,
                              answer.reason.empty() ? std::string(ToString(answer.failure)) : answer.reason};
    if (answer.record->result == "failure") co_return HouseAdLoad{std::nullopt, answer.record->reason};
    if (!answer.record->fill || !answer.record->ad)
        co_return HouseAdLoad{std::nullopt,
                              answer.record->reason.empty() ? "No fill" : answer.record->reason};
    HouseAd ad = std::move(*answer.record->ad);
    // The creative arrives after the answer; one slower than the client's time-out is given up.
    const double wait = std::max(0, ad.loadMs) / 1000.0;
    // With a time-out of 10 s, a loadMs of 12000 waits 10 s and fails, while 10000 waits its 10 s
    // and succeeds, since only a longer wait is refused. A negative loadMs counts as 0.
    if (wait > client.TimeOutSec()) {
        co_await host::Delay(client.TimeOutSec(), host::TimeKind::Real);
        co_return HouseAdLoad{std::nullopt, "The ad's creative timed out"};
    }
    if (wait > 0) co_await host::Delay(wait, host::TimeKind::Real);
    co_return HouseAdLoad{std::move(ad), {}};
}

// ---- the screen

HouseAdScreen* HouseAdScreen::Current() {
    auto* scenes = host::SceneManager::Current();
    if (!scenes) return nullptr;
    // Show moves the screen to the persistent scene, so only that scene's roots are searched. The
    // closed_ check skips a screen that has ended but whose node is still listed.
    for (auto* root : scenes->PersistentScene().Roots()) {
        if (root->name != kNodeName || !root->IsActiveSelf()) continue;
        if (auto* screen = root->GetComponent<HouseAdScreen>(); screen && !screen->closed_) return screen;
    }
    return nullptr;
}

// Every null return comes before the events are stored, so a caller that gets null knows none of
// them will fire and must report the failure itself.
HouseAdScreen* HouseAdScreen::Show(const HouseAd& ad, HouseAdFormat format, HouseAdEvents events) {
    auto* scenes = host::SceneManager::Current();
    if (!scenes) return nullptr;
    auto& library = host::App::Get().Service<host::prefab::PrefabLibrary>();
    std::vector<host::prefab::PrefabError> errors;
    host::Ref<host::Node> node = library.Instantiate(kPrefab, nullptr, &errors);
    // Prefab errors are logged but do not end the show; only a missing node or component does.
    for (const auto& error : errors)
        host::LogError("HouseAds", "{}", error.ToString());
    if (!node) return nullptr;
    auto* screen = node->GetComponent<HouseAdScreen>();
    if (!screen) return nullptr;
    // Current finds the screen by this name.
    node->name = kNodeName;
    node->AddComponent<foundation::AboveScreenLock>();
    // Start and Play read these three, so they must be filled before the node's Start runs.
    screen->ad_ = ad;
    screen->format_ = format;
    screen->events_ = std::move(events);
    screen->PauseGameSound();
    // From here the persistent scene keeps the node, so the screen outlasts both the local
    // reference and a scene change.
    scenes->KeepAcrossLoads(*node);
    return screen;
}

void HouseAdScreen::Start() {
    if (creatives) {
        // A creative the game does not have shows the first one.
        bool found = false;
        // A first pass only looks for the name, because the fallback to child 0 can be chosen only
        // once no child is known to match.
        for (const auto& child : creatives->Children())
            found = found || child->name == ad_.creative;
        for (std::size_t i = 0; i < creatives->ChildCount(); ++i) {
            host::Node* child = creatives->Child(i);
            child->SetActive(found ? child->name == ad_.creative : i == 0);
        }
    }
    const bool rewarded = format_ == HouseAdFormat::Rewarded;
    if (caption)
        caption->SetText(rewarded ? "Watch it all for your reward" : "From the makers of Glimmerfall");
    // Countdown and gauge belong to rewarded ads; an interstitial hides them, and Play does not
    // update them for it.
    if (countdown) countdown->GetNode().SetActive(rewarded);
    if (gauge) gauge->SetActive(rewarded);
    // Started last, since Play reports the opening at once and the right creative should be in
    // place by then.
    Tasks().Start(Play());
}

host::Task<> HouseAdScreen::Play() {
    if (events_.opened) events_.opened();
    // Times are measured on the real clock, like the load delays and the "delay" log value.
    const double started = host::App::Get().Time().realTime;
    const auto elapsed = [started] { return host::App::Get().Time().realTime - started; };
    bool impressed = false;
    // A negative length counts as 0, which earns the reward on the first pass unless the cut below
    // comes first.
    const int play = std::max(0, ad_.playSeconds);
    while (!closed_) {
        const double t = elapsed();
        // Impression and payment are reported once per screen and in this order, and not at all
        // when the ad is closed sooner.
        if (!impressed && t >= kImpressionSeconds) {
            impressed = true;
            if (events_.impression) events_.impression();
            if (events_.paid) events_.paid();
        }
        if (format_ == HouseAdFormat::Rewarded) {
            // Checked before the reward, so the cut wins a tie. With playSeconds 20 and
            // closeAfterSeconds 5 the video ends at 5 s unrewarded; with 10 and 12 the reward
            // comes at 10 s and the cut no longer applies.
            if (ad_.closeAfterSeconds > 0 && t >= ad_.closeAfterSeconds && !rewardEarned_) {
                Close();  // the video was cut short
                co_return;
            }
            if (!rewardEarned_ && t >= play) {
                rewardEarned_ = true;
                if (events_.rewardEarned) events_.rewardEarned();
            }
            // Seconds are rounded up by cutting off and adding one: for a 15 s video, 0.4 s in
            // gives int(14.6) + 1 = 15, and 14.2 s in gives int(0.8) + 1 = 1, so 0 is not
            // displayed.
            if (countdown)
                countdown->SetText(rewardEarned_
                                       ? "Reward earned!"
                                       : fmt::format("Reward in {}", static_cast<int>(play - t) + 1));
            // At 5 s of 20 the bar is a quarter full. min holds it at full after the end, and a
            // length of 0 shows a full bar instead of dividing by zero.
            if (gaugeFill)
                gaugeFill->geometry.fillAmount =
                    play > 0 ? static_cast<float>(std::min(1.0, t / play)) : 1.0f;
        }
        // An upper limit for both formats, so an ad nobody closes still ends and its caller still
        // gets an answer. A reward earned earlier still counts.
        if (t >= kMostSeconds) {
            Close();
            co_return;
        }
        co_await host::NextFrame();
    }
}

// Allowed at any moment; leaving a video before its reward makes the result USER_CANCELED.
void HouseAdScreen::OnClickClose() {
    Close();
}

void HouseAdScreen::Close() {
    if (closed_) return;
    // Set first, so that a repeated Close and the OnDestroy that follows the node's destruction do
    // not report the close again.
    closed_ = true;
    // Moved to a local because events_ is emptied next and the callback has to outlive the node.
    auto closedEvent = std::move(events_.closed);
    events_ = {};
    GetNode().Destroy();
    // Must precede the closed event, whose listener may open another ad. That ad would otherwise
    // record the mixer as already paused and leave the game silent when it closes.
    RestoreSound();
    if (closedEvent) closedEvent();
}

void HouseAdScreen::OnDestroy() {
    // Does nothing after Close, which has already restored the sound and emptied pausedBefore_.
    RestoreSound();
    // Taken down from outside (a scene change, the app quitting): the format still hears of it.
    if (closed_) return;
    closed_ = true;
    if (auto closedEvent = std::move(events_.closed)) closedEvent();
}

void HouseAdScreen::PauseGameSound() {
    auto* mixer = host::App::Get().FindService<host::audio::Mixer>();
    // A second pause must not record the mixer again: it would find its own pause and store true,
    // and the sound would not come back.
    if (!mixer || pausedBefore_) return;
    pausedBefore_ = mixer->IsPaused();
    mixer->Pause();
}

void HouseAdScreen::RestoreSound() {
    // pausedBefore_ has three states: empty when there is nothing to restore, false when the game
    // was playing, true when it was already paused. Only false resumes the mixer, so a pause made
    // by the game survives the ad.
    if (!pausedBefore_) return;
    auto* mixer = host::App::Get().FindService<host::audio::Mixer>();
    if (mixer && !*pausedBefore_) mixer->Resume();
    pausedBefore_.reset();
}

// ---- mediation

void HouseMediationHelper::Initialize() {
    Debugger::Verbose("finished initialize house ads : ready");
    Debugger::Verbose("Adapter: HouseAdapter is initialized.");
    auto& state = Mediation();
    // Actions queued before the start run now, in order; actions they queue run with them.
    while (!state.afterInit.empty()) {
        // Taken off the queue before it runs, because the action may append to the same queue.
        auto action = std::move(state.afterInit.front());
        state.afterInit.pop_front();
        if (action) action();
    }
    // Set only once the queue is empty, so work asked for by a queued action lines up behind the
    // rest. With A and B waiting and A asking for C, the order is A, B, C.
    state.initialized = true;
}

// After the start the action runs at once, inside the caller; before it, at some later time.
// Callers therefore have to work in both cases and capture weakly what may be gone by then.
void HouseMediationHelper::DoWithInitSafety(std::function<void()> action) {
    auto& state = Mediation();
    if (state.initialized) {
        action();
    } else {
        state.afterInit.push_back(std::move(action));
    }
}

bool HouseMediationHelper::IsInitialized() {
    return Mediation().initialized;
}

bool HouseMediationHelper::IsMuted() {
    return Mediation().muted;
}

void HouseMediationHelper::SetAdsMuted(bool muted) {
    Mediation().muted = muted;
}

int HouseMediationHelper::GetBannerAdditionalRequiredHeight() {
    return 3;  // a desktop's screen counts 160 dots an inch
}

int HouseMediationHelper::GetBannerHeightInPixel(AdSize adSize) {
    const auto height = AdSizeUtil::BannerHeight(adSize);
    // A Leaderboard gives 90 + 3 = 93. A size with no known height falls back to 60, which makes
    // 63.
    const int pixels = height.value_or(60) + GetBannerAdditionalRequiredHeight();
    Debugger::Verbose(
        fmt::format("NativeInterface.GetBannerHeightInPixel : {} => {}", ToString(adSize), pixels));
    return pixels;
}

std::optional<int> AdSizeUtil::BannerHeight(AdSize size) {
    // None stands for the default size. Should the default be None as well, the switch finds no
    // height and the result is empty after the assertion.
    if (size == AdSize::None) size = GetDefaultAdSize();
    switch (size) {
        case AdSize::Banner:
            return 50;
        case AdSize::MediumRectangle:
            return 250;
        case AdSize::IABBanner:
            return 60;
        case AdSize::Leaderboard:
            return 90;
        case AdSize::SmartBanner:
            return 50;
        case AdSize::AdaptiveBanner:
            return 60;
        case AdSize::None:
            break;
    }
    Debugger::Assert(false,
                     fmt::format("HouseMediationHelper::GetBannerHeightInPixel _ Not support AdSize : {}",
                                 ToString(size)));
    return std::nullopt;
}

// Reached from a full-screen ad's paid event and from each loaded banner, so the running totals
// cover all three formats.
void HouseMediationHelper::SendAdRevenueEvent(AdType adType, const HouseAd& ad) {
    Debugger::Verbose(
        fmt::format("HouseAds] OnAdPaid received with ad value (in micros): {}, precision: {}, currency: {} "
                    "from ad network adapter {}",
                    ad.valueMicros, ad.precision, ad.currency, ad.adapter));
    // The value comes in millionths of the currency unit: 2500 becomes 0.0025. This amount travels
    // as imp_level_revenue, while af_revenue is sent as "0".
    const double revenue = static_cast<double>(ad.valueMicros) * 0.000001;
    const std::map<std::string, std::string> params = {
        {"ad_status", "ilrd"},
        {"ad_unit_network_name", ad.adapter},
        {"ad_unit_precision", ad.precision},
        {"mediation", kNetworkType},
        {"ad_unit_format", std::string(ToString(adType))},
        {"ad_imp_id", ad.adId.empty() ? "unknown" : ad.adId},
        {"af_revenue", "0"},
        {"imp_level_revenue", fmt::format("{}", revenue)},
        {"af_currency", ad.currency},
    };
    auto& hooks = PromotionHooks::Instance();
    hooks.LogAttributionEvent("impression", params);
    const bool rewarded = adType == AdType::VIDEO;
    // Takes the raw value in millionths, not the converted revenue, and must come before the
    // properties below, which read the totals it changes.
    Platform::AddAdRevenue(static_cast<double>(ad.valueMicros), rewarded);
    // The new totals follow the player in every sender's user properties.
    const auto text = [](float value) { return analytics::ToText(value); };
    hooks.SetUserProperty("iaa_revenue", text(Platform::IAARevenue()));
    hooks.SetUserProperty("ltv", text(Platform::LTV()));
    // The reward count and revenue are sent only for videos, the one type passed to AddAdRevenue
    // as rewarded.
    if (rewarded) {
        hooks.SetUserProperty("iaa_reward_imp", std::to_string(Platform::IAARewardImp()));
        hooks.SetUserProperty("iaa_reward_revenue", text(Platform::IAARewardRevenue()));
    }
}

// Registers how each format is built and which helper starts the mediation. The objects must be
// made as shared pointers, because their loads call shared_from_this, which throws on an object no
// shared pointer owns.
void InstallHouseAds(host::App&) {
    Interstitial::AddFactory(
        [](const std::string& network, const std::string& key, const std::vector<std::string>&) {
            Debugger::Assert(!key.empty(), "HouseInterstitial key is null");
            return std::make_shared<HouseInterstitial>(key, network, HouseAdFormat::Interstitial);
        });
    Video::AddFactory(
        [](const std::string& network, const std::string& key, const std::vector<std::string>&) {
            Debugger::Assert(!network.empty(), "HouseVideo network is null");
            return std::make_shared<HouseVideo>(key, network, HouseAdFormat::Rewarded);
        });
    Banner::AddFactory([](const std::string& network, bool, const std::string& key, AdSize size) {
        Debugger::Assert(!network.empty(), "HouseBanner network is null");
        return std::make_shared<HouseBanner>(key, size);
    });
    // The helper is handed over with AtInitialize as the time for its start, and loads asked
    // before that start wait in the queue.
    AdManager::SetMediationHelper(std::make_shared<HouseMediationHelper>(),
                                  MediationInitTiming::AtInitialize);
}

// Ties the names used in prefab data to the screen's members and its close action. Start and Play
// check each reference for null, so a prefab that lacks one still runs.
void RegisterPromotionComponents(host::prefab::Registry& registry) {
    registry.Add<HouseAdScreen>("HouseAdScreen")
        .Reference<host::Node>("creatives", &HouseAdScreen::creatives)
        .Reference<host::text::Label>("caption", &HouseAdScreen::caption)
        .Reference<host::text::Label>("countdown", &HouseAdScreen::countdown)
        .Reference<host::Node>("gauge", &HouseAdScreen::gauge)
        .Reference<host::render::UiImage>("gaugeFill", &HouseAdScreen::gaugeFill)
        .Action("OnClickClose", [](HouseAdScreen& screen) { screen.OnClickClose(); });
}

}  // namespace platform::promotion
