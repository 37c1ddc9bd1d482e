#pragma once
// The one scheduler of advertising. It owns a banner, an interstitial and a rewarded-video
// format made from the ad set-up through the formats' factories, decides whether an
// interstitial is due for a zone, runs the shows of interstitials and rewarded videos under the
// screen lock, counts impressions, keeps one last-display time for every full-screen ad and
// raises events before, at and after each. From the call to show a full-screen ad until its
// close the page under it counts as covered (ui::PageCover), so what the page plays waits; each
// show holds a cover of its own, so with two on their way or up the page is seen again only once
// both have closed. A show counts its first close only (its killer's and its network's are one).
//
// It is a module context: start-up registers it (InstallAds) and the platform's start-up
// initialises it; the director then runs it (272: interstitials and videos, 256: videos only)
// or stops it for a paying player.
//
//   if (auto* ads = AdManager::Instance(); ads && ads->IsPossibleToShowVideo())
//       ads->ShowVideo("continue_1_1", [](Video::Result result) { ... });

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "host/core/signal.h"
#include "host/core/task.h"
#include "platform/core/module.h"
#include "platform/promotion/ad_configuration.h"
#include "platform/promotion/ad_formats.h"
#include "ui/page/page_cover.h"

namespace host {
class App;
}

namespace platform::promotion {

enum class AdAllowedType { PROHIBITED = 0, RESTRICTED = 1, ALL = 2 };

struct AdManagerMode {
    static constexpr int Banner = 1;
    static constexpr int Interstitial = 16;
    static constexpr int Video = 256;
};

class AdManager : public IModuleContext, public std::enable_shared_from_this<AdManager> {
  public:
    static constexpr const char* Version = "4.0";
    static constexpr float RestrictedAdShowingSec = 3.0f;
    static constexpr int kAllModes = 273;
    // A closed rewarded video that played this long counts as watched.
    static constexpr double kRewardAfterSeconds = 30.0;

    AdManager();
    ~AdManager() override;
    AdManager(const AdManager&) = delete;
    AdManager& operator=(const AdManager&) = delete;

    // The initialised manager of the running app, or null.
    static AdManager* Instance();
    static const Configuration* Config();
    static AdAllowedType AdAllowedStatus();
    // Tests and the Android rule set the status before Initialize.
    static void SetAdAllowedStatus(AdAllowedType status);
    static void SetMediationHelper(std::shared_ptr<IMediationHelper> helper, MediationInitTiming timing);
    static IMediationHelper* MediationHelper();

    host::Signal<AdType> OnPrevShow;
    host::Signal<AdType> OnShown;
    host::Signal<AdType> OnClosed;

    // Loads the set-up, creates the formats and starts the rewarded video's load.
    void Initialize() override;
    void Run(int m);
    void Stop();

    bool Running() const noexcept { return running_; }
    int Mode() const noexcept { return mode_; }
    bool UseVideo() const noexcept { return useVideo_; }
    bool UseInterstitial() const noexcept { return useInterstitial_; }
    bool UseBanner() const noexcept { return useBanner_; }
    const std::shared_ptr<Video>& VideoInst() const noexcept { return videoInst_; }
    const std::shared_ptr<Banner>& BannerInst() const noexcept { return bannerInst_; }
    const std::shared_ptr<Interstitial>& InterstitialInst() const noexcept { return interstitialInst_; }
    bool HasDisplayedFullScreen() const noexcept { return videoInst_ || interstitialInst_; }

    int ImpressionCount() const noexcept { return impressionCount_; }
    void SetImpressionCount(int count);
    double LastDisplayTime() const noexcept { return lastDisplayTime_; }
    void SetLastDisplayTime(double time);
    bool VideoAdShown() const noexcept { return videoAdShown_; }
    void SetVideoAdShown(bool shown) noexcept { videoAdShown_ = shown; }
    bool InterstitialAdShown() const noexcept { return interAdShown_; }
    void SetInterstitialAdShown(bool shown) noexcept { interAdShown_ = shown; }

    void RunInterstitialAds();
    void RunVideoAds();
    void ShowBanner();
    void HideBanner();
    void BannerReload();
    static int GetBannerHeightInPixel();
    void SetAdsMuted(bool muted);

    void SetAdsCheckerInterstitialLimit(std::int64_t ms);
    void SetAdsCheckerVideoLimit(std::int64_t ms);
    void SetUseAdsChecker(bool use, const std::string& description = {});
    void ReserveKillAds(int waitSeconds);
    void SkipInterstitialOnce() noexcept { skipInterstitial_ = true; }
    void SkipInterstitial(float seconds);

    bool IsPossibleToShowVideo() const;
    bool IsPossibleToShowInterstitial(const std::string& zone, bool isEnter);
    const InterstitialZone* IsTimeToShow(const std::string& zoneName, bool isEnter) const;

    void ShowVideo(const std::string& zone, std::function<void(Video::Result)> onClose);
    void ShowInterstitial(const std::string& zone, bool isEnter,
                          std::function<void(Interstitial::Result)> onClose = {});

    // The handler of a return from the background: the "resume" zone unless a video just played.
    void OnEnterFromApplicationPause();

  private:
    void CreateAdsInstance();
    static host::Task<> StartMediationAfterFirstFrame();
    static host::Task<> ShowInterstitialLater(
        std::weak_ptr<AdManager> weak, std::string zone,
        std::shared_ptr<std::function<void(Interstitial::Result)>> closed);
    struct FullScreenShow;
    void OnInterstitialClosed(FullScreenShow& show, Interstitial::Result result,
                              const std::function<void(Interstitial::Result)>& onClose);
    void OnVideoClosed(FullScreenShow& show, double invokeTime, const std::string& zone, Video::Result result,
                       const std::function<void(Video::Result)>& onClose);
    static double Now();

    int mode_ = kAllModes;
    bool useVideo_ = false;
    bool useInterstitial_ = false;
    bool useBanner_ = false;
    bool useAdsChecker_ = false;
    bool useAdsKiller_ = false;
    int adsKillerWaitSeconds_ = 60;
    std::int64_t adsCheckerInterstitialLimit_ = 30000;
    std::int64_t adsCheckerVideoLimit_ = 60000;
    bool running_ = false;
    std::shared_ptr<Video> videoInst_;
    std::shared_ptr<Banner> bannerInst_;
    std::shared_ptr<Interstitial> interstitialInst_;
    int impressionCount_ = 0;
    bool videoAdShown_ = false;
    bool interAdShown_ = false;
    bool skipInterstitial_ = false;
    double lastDisplayTime_ = -1000;
    double timeOfEndSkip_ = 0;
    host::Subscriptions subscriptions_;
    host::TaskScope tasks_{"AdManager"};
};

// Registers the ad manager as a module context, with the house network's formats and mediation.
// Start-up calls it once, after the platform's own context.
void InstallAds(host::App& app);

}  // namespace platform::promotion
