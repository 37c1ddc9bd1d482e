#pragma once
// The house-ad network: the game's own ads, served by the online services ("/ads/Request") and
// drawn by the game (HouseAdScreen over everything). Its three formats are the ad manager's
// interstitial, rewarded video and banner; its mediation service holds every load back until
// the network has started, and reports what each impression earned.
//
// Each request carries "npa": 1 when the player's country is one where personalised ads need
// consent, or Korea (whose terms window asks for them), and the player has not given it, else 0.

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/data/json_record.h"
#include "host/core/handle.h"
#include "host/core/task.h"
#include "host/scene/component.h"
#include "platform/promotion/ad_formats.h"

namespace host {
class App;
class Node;
namespace text {
class Label;
}
namespace render {
class UiImage;
}
namespace prefab {
class Registry;
}
}  // namespace host

namespace platform::promotion {

// One ad as the network serves it.
struct HouseAd {
    std::string adId;
    std::string creative;       // the picture's sprite
    int loadMs = 0;             // how long its creative takes to arrive
    int playSeconds = 0;        // a rewarded ad plays this long before its reward is earned
    int closeAfterSeconds = 0;  // > 0: the ad closes itself this soon, without its reward
    std::int64_t valueMicros = 0;
    std::string currency;
    std::string precision;  // "PublisherProvided" or "Estimated"
    std::string adapter;

    template <class V>
    void Fields(V& v) {
        v("adId", adId);
        v("creative", creative);
        v("loadMs", loadMs);
        v("playSeconds", playSeconds);
        v("closeAfterSeconds", closeAfterSeconds);
        v("valueMicros", valueMicros);
        v("currency", currency);
        v("precision", precision);
        v("adapter", adapter);
    }
};

// The answer of a load: an ad, or the reason there is none.
struct HouseAdLoad {
    std::optional<HouseAd> ad;
    std::string error;  // "No fill", or what failed
};

enum class HouseAdFormat { Interstitial, Rewarded, Banner };

// The network's client.
class HouseAdNetwork {
  public:
    // "1" when the ad must not be personalised.
    static std::string NonPersonalizedAds();
    // Asks for an ad and waits for its creative.
    static host::Task<HouseAdLoad> Load(HouseAdFormat format, std::string adUnit);
};

// What an ad on screen tells its format.
struct HouseAdEvents {
    std::function<void()> opened;
    std::function<void()> impression;    // on screen long enough to count
    std::function<void()> rewardEarned;  // a rewarded ad played to its end
    std::function<void()> paid;
    std::function<void()> closed;
};

// The full-screen ad: a dark backdrop, the creative in a framed card and a close button; a
// rewarded ad counts down to its reward. No ad stays up longer than kMostSeconds.
class HouseAdScreen : public host::Component {
  public:
    static constexpr const char* kPrefab = "promotion/house_ad";
    static constexpr const char* kNodeName = "HouseAd";
    static constexpr double kImpressionSeconds = 1.0;
    static constexpr double kMostSeconds = 60.0;

    host::Handle<host::Node> creatives;  // one child per creative, by its name
    host::Handle<host::text::Label> caption;
    host::Handle<host::text::Label> countdown;
    host::Handle<host::Node> gauge;
    host::Handle<host::render::UiImage> gaugeFill;

    // Puts an ad on screen; null when its prefab does not load.
    static HouseAdScreen* Show(const HouseAd& ad, HouseAdFormat format, HouseAdEvents events);
    // The ad on screen, or null.
    static HouseAdScreen* Current();

    void OnClickClose();
    bool RewardEarned() const noexcept { return rewardEarned_; }

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    host::Task<> Play();
    void Close();
    // The game's sound is paused while a full-screen ad is up, as it is behind another app's:
    // music and effects go on from where they were when the ad goes, and a pause that was on
    // before the ad stays on.
    void PauseGameSound();
    void RestoreSound();

    HouseAd ad_;
    HouseAdFormat format_ = HouseAdFormat::Interstitial;
    HouseAdEvents events_;
    bool rewardEarned_ = false;
    bool closed_ = false;
    std::optional<bool> pausedBefore_;  // set while this ad holds the game's sound
};

// Starts the network (at once: nothing to wait for on a desktop, but a load asked before the
// start still waits for it), mutes ads, measures banners.
class HouseMediationHelper : public IMediationHelper {
  public:
    void Initialize() override;
    void SetAdsMuted(bool muted) override;
    int GetBannerHeightInPixel(AdSize adSize) override;

    static void DoWithInitSafety(std::function<void()> action);
    static bool IsInitialized();
    static bool IsMuted();
    static int GetBannerAdditionalRequiredHeight();
    // Reports one paid impression: the attribution event "impression", the revenue totals.
    static void SendAdRevenueEvent(AdType adType, const HouseAd& ad);
};

struct AdSizeUtil {
    static AdSize GetDefaultAdSize() { return AdSize::AdaptiveBanner; }
    // The banner's height in pixels for a reference screen 720 wide, or none for a size the
    // network does not have.
    static std::optional<int> BannerHeight(AdSize size);
};

// Registers the house formats' factories and the mediation service with the ad manager.
void InstallHouseAds(host::App& app);
void RegisterPromotionComponents(host::prefab::Registry& registry);

}  // namespace platform::promotion
