#pragma once
// The three ad formats the ad manager drives (banner, interstitial, rewarded video), as abstract
// bases: an ad network registers a factory for each and supplies the concrete classes. Beside
// them, the callback holders the manager's calls fill, and the mediation service that starts
// the network, sets its volume and measures banners.
//
//   Video::AddFactory([](const std::string& network, const std::string& key,
//                        const std::vector<std::string>& placements) { return std::make_shared<MyVideo>(...);
//                        });
//   auto video = Video::Create("house", "rewarded_main", {"main"});

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::promotion {

enum class AdType { NONE = 0, INTERSTITIAL = 1, BANNER = 2, VIDEO = 3 };
std::string_view ToString(AdType type) noexcept;
std::optional<AdType> ParseAdType(std::string_view name) noexcept;

// None stands for the platform's default size.
enum class AdSize {
    None = 0,
    Banner = 1,
    MediumRectangle = 2,
    IABBanner = 3,
    Leaderboard = 4,
    SmartBanner = 5,
    AdaptiveBanner = 6
};
std::string_view ToString(AdSize size) noexcept;
// By name, or by number as text.
std::optional<AdSize> ParseAdSize(std::string_view text) noexcept;

struct AdManagerCallbackListener {
    std::function<void(bool)> OnAdLoad;
    std::function<void()> OnAdShown;
    std::function<void(bool)> OnAdClosed;
    std::function<void(bool)> OnRewarded;
};

class Banner {
  public:
    using Factory = std::function<std::shared_ptr<Banner>(const std::string& networkType, bool onBottom,
                                                          const std::string& key, AdSize size)>;
    static void AddFactory(Factory factory);
    static std::shared_ptr<Banner> Create(const std::string& stype, const std::string& key1,
                                          AdSize bannerSize, bool bannerOnBottom);

    virtual ~Banner() = default;
    virtual void Reload() = 0;
    virtual void Initialize() = 0;
    virtual void Load(std::function<void(bool)> callback) = 0;
    virtual int GetBannerHeightInPixel() = 0;
    virtual void Show() = 0;
    virtual void Destroy() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisibleImpl() const = 0;
    virtual bool IsLoadableImpl() const = 0;
    virtual bool IsLoadedImpl() const = 0;
    virtual bool IsHiddenImpl() const = 0;

    bool IsVisible() const { return IsVisibleImpl(); }
    bool IsLoadable() const { return IsLoadableImpl(); }
    bool IsLoaded() const { return IsLoadedImpl(); }
    bool IsHidden() const { return IsHiddenImpl(); }

    bool bannerOnBottom = true;
    AdManagerCallbackListener admanagerCallback;
    AdType adType = AdType::BANNER;
};

class Interstitial {
  public:
    enum class Result { CLICKED = 0, CLOSED = 1, SHOW_FAILED = 2, NOT_POSSIBLE_TO_SHOW = 3, NOT_LOADED = 4 };
    enum class Status { None = 0, Init = 1, Loading = 2, Loaded = 3, Show = 4 };
    using Factory =
        std::function<std::shared_ptr<Interstitial>(const std::string& networkType, const std::string& key,
                                                    const std::vector<std::string>& placementIds)>;
    struct CallbackListener {
        std::function<void(bool)> OnAdLoad;
        std::function<void()> OnAdShown;
        std::function<void(Result)> OnAdClosed;
    };

    static void AddFactory(Factory factory);
    static std::shared_ptr<Interstitial> Create(const std::string& stype, const std::string& key1,
                                                const std::optional<std::vector<std::string>>& pID);

    virtual ~Interstitial() = default;
    virtual bool IsLoadedImpl(const std::string& zone) const = 0;
    virtual bool IsLoadableImpl() const = 0;
    virtual void Initialize() = 0;
    virtual void Load(std::function<void(bool)> callback) = 0;
    virtual void Show(const std::string& zone, std::function<void()> onShown,
                      std::function<void(Result)> onClosed) = 0;
    virtual void Destroy() = 0;
    virtual std::string GetNetworkAdapterName() const = 0;

    bool IsLoaded(const std::string& zone) const { return IsLoadedImpl(zone); }
    bool IsLoadable() const { return IsLoadableImpl(); }

    AdType adType = AdType::INTERSTITIAL;
    CallbackListener admanagerCallback;
};
std::string_view ToString(Interstitial::Result result) noexcept;

class Video {
  public:
    enum class Result {
        COMPLETE_SHOW = 0,
        USER_CANCELED = 1,
        SHOW_FAILED = 2,
        NOT_POSSIBLE_TO_SHOW = 3,
        LOAD_TIMEOUT = 4
    };
    enum class Status { None = 0, Init = 1, Loading = 2, Loaded = 3, Show = 4 };
    using Factory =
        std::function<std::shared_ptr<Video>(const std::string& networkType, const std::string& key,
                                             const std::vector<std::string>& placementIds)>;
    struct CallbackListener {
        std::function<void(bool)> OnAdLoad;
        std::function<void()> OnAdShown;
        std::function<void(bool)> OnAdClosed;
        std::function<void(Result)> OnRewarded;
    };

    static void AddFactory(Factory factory);
    static std::shared_ptr<Video> Create(const std::string& stype, const std::string& key1,
                                         const std::optional<std::vector<std::string>>& pID);

    virtual ~Video() = default;
    virtual void Destroy() = 0;
    virtual bool IsLoadedImpl() const = 0;
    virtual bool IsLoadableImpl() const = 0;
    virtual void Initialize() = 0;
    virtual void Load(std::function<void(bool)> callback) = 0;
    virtual void Show(const std::string& zone, std::function<void()> onShown,
                      std::function<void(Result)> onClosed) = 0;
    virtual bool IsAvailableImpl() const = 0;
    virtual std::string GetNetworkAdapterName() const = 0;

    bool IsLoaded() const { return IsLoadedImpl(); }
    bool IsLoadable() const { return IsLoadableImpl(); }
    bool IsAvailable() const { return IsAvailableImpl(); }
    // Makes sure `callback` hears of the close after a return from the background.
    static void RegisterClosedCallbackSafeResolver(std::function<void(Result)> callback, Result result,
                                                   float delay);

    std::string zoneId;  // the ad unit key given at creation
    AdType adType = AdType::VIDEO;
    CallbackListener admanagerCallback;
};
std::string_view ToString(Video::Result result) noexcept;

// The ad network's start, volume and banner measure.
class IMediationHelper {
  public:
    virtual ~IMediationHelper() = default;
    virtual void Initialize() = 0;
    virtual void SetAdsMuted(bool muted) = 0;
    virtual int GetBannerHeightInPixel(AdSize adSize) = 0;
};

// When the mediation service starts: inside the ad manager's Initialize, or a frame later.
enum class MediationInitTiming { AtInitialize = 0, AfterFirstFrame = 1 };

}  // namespace platform::promotion
