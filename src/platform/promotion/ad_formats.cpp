/*
 * Turns a network name and an ad unit key into a banner, interstitial or video by asking the
 * factories that ad networks have registered, and converts the ad enums to and from text.
 * AddFactory appends to a list held by the app, and Create runs that list through Invoke, so
 * registration has to come before creation. Create then clears the manager's callbacks on the new
 * object, or returns null when none was made. The text conversions rest on tables whose positions
 * equal the enum values.
 */
#include "platform/promotion/ad_formats.h"

#include <array>
#include <charconv>

#include "foundation/diagnostics/debugger.h"
#include "host/core/app.h"
#include "platform/promotion/ad_watchdogs.h"

namespace platform::promotion {
namespace {

using foundation::Debugger;

// The factories the ad networks registered, per app.
struct FormatFactories {
    std::vector<Banner::Factory> banners;
    std::vector<Interstitial::Factory> interstitials;
    std::vector<Video::Factory> videos;
};
FormatFactories& Factories() {
    return host::App::Get().Service<FormatFactories>();
}

// With several factories the last one's answer counts.
template <class T, class F, class... Args>
std::shared_ptr<T> Invoke(const std::vector<F>& factories, const Args&... args) {
    std::shared_ptr<T> made;
    // Each non-empty factory is called, even after one has made an object, and its answer
    // overwrites the one before. If the first returns a banner and the second returns null, made
    // ends as null and Create reports an unknown type.
    for (const auto& factory : factories)
        if (factory) made = factory(args...);
    return made;
}

// Position is the enum value, so AdType::VIDEO (3) reads the fourth name; reordering either side
// alone breaks both conversions.
constexpr std::array<std::string_view, 4> kAdTypes = {"NONE", "INTERSTITIAL", "BANNER", "VIDEO"};
constexpr std::array<std::string_view, 7> kAdSizes = {
    "None", "Banner", "MediumRectangle", "IABBanner", "Leaderboard", "SmartBanner", "AdaptiveBanner"};

}  // namespace

std::string_view ToString(AdType type) noexcept {
    // A negative value turns into a very large unsigned number, so the one upper bound check
    // covers both ends.
    const auto i = static_cast<std::size_t>(type);
    return i < kAdTypes.size() ? kAdTypes[i] : "NONE";
}

// The match is exact and case-sensitive: "BANNER" gives AdType::BANNER, "banner" gives nullopt.
// "NONE" is a valid name, so nullopt tells unknown text from a real NONE.
std::optional<AdType> ParseAdType(std::string_view name) noexcept {
    for (std::size_t i = 0; i < kAdTypes.size(); ++i)
        if (kAdTypes[i] == name) return static_cast<AdType>(i);
    return std::nullopt;
}

std::string_view ToString(AdSize size) noexcept {
    const auto i = static_cast<std::size_t>(size);
    return i < kAdSizes.size() ? kAdSizes[i] : "None";
}

std::optional<AdSize> ParseAdSize(std::string_view text) noexcept {
    for (std::size_t i = 0; i < kAdSizes.size(); ++i)
        if (kAdSizes[i] == text) return static_cast<AdSize>(i);
    int number = -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // The whole text must be a number from 0 to 6: "5" gives SmartBanner, while "5x" stops before
    // the end, "7" is out of range and an empty text is a from_chars error.
    if (error == std::errc() && end == text.data() + text.size() && number >= 0 &&
        number < static_cast<int>(kAdSizes.size()))
        return static_cast<AdSize>(number);
    return std::nullopt;
}

std::string_view ToString(Interstitial::Result result) noexcept {
    static constexpr std::array<std::string_view, 5> kNames = {"CLICKED", "CLOSED", "SHOW_FAILED",
                                                               "NOT_POSSIBLE_TO_SHOW", "NOT_LOADED"};
    return kNames[static_cast<std::size_t>(result)];
}

std::string_view ToString(Video::Result result) noexcept {
    static constexpr std::array<std::string_view, 5> kNames = {
        "COMPLETE_SHOW", "USER_CANCELED", "SHOW_FAILED", "NOT_POSSIBLE_TO_SHOW", "LOAD_TIMEOUT"};
    return kNames[static_cast<std::size_t>(result)];
}

void Banner::AddFactory(Factory factory) {
    Factories().banners.push_back(std::move(factory));
}

std::shared_ptr<Banner> Banner::Create(const std::string& stype, const std::string& key1, AdSize bannerSize,
                                       bool bannerOnBottom) {
    Debugger::Assert(!stype.empty(), "Banner.Create Fail : stype is null");
    Debugger::Assert(!key1.empty(), "Banner.Create Fail : key1 is null");
    auto banner = Invoke<Banner>(Factories().banners, stype, bannerOnBottom, key1, bannerSize);
    if (!banner) {
        Debugger::Assert(false, "Banner.Create Fail : UnknownType " + stype);
        return nullptr;
    }
    // Listeners set by a factory are dropped here, so the manager's callbacks have to be attached
    // after Create returns.
    banner->admanagerCallback = {};
    banner->bannerOnBottom = bannerOnBottom;
    Debugger::Verbose(stype + "] Banner.Create");
    return banner;
}

void Interstitial::AddFactory(Factory factory) {
    Factories().interstitials.push_back(std::move(factory));
}

std::shared_ptr<Interstitial> Interstitial::Create(const std::string& stype, const std::string& key1,
                                                   const std::optional<std::vector<std::string>>& pID) {
    Debugger::Assert(!stype.empty(), "Interstitial.Create stype is null");
    Debugger::Assert(!key1.empty(), "Interstitial.Create key1 is null");
    Debugger::Assert(pID.has_value(), "Interstitial.Create pID is null");
    // A missing list goes to the factories as an empty one, so they can't tell the two apart.
    const std::vector<std::string> placements = pID.value_or(std::vector<std::string>{});
    auto interstitial = Invoke<Interstitial>(Factories().interstitials, stype, key1, placements);
    if (!interstitial) {
        Debugger::Assert(false, "Interstitial.Create Fail : UnknownType " + stype);
        return nullptr;
    }
    interstitial->admanagerCallback = {};
    return interstitial;
}

void Video::AddFactory(Factory factory) {
    Factories().videos.push_back(std::move(factory));
}

std::shared_ptr<Video> Video::Create(const std::string& stype, const std::string& key1,
                                     const std::optional<std::vector<std::string>>& pID) {
    Debugger::Assert(!stype.empty(), "Video.Create stype is null");
    Debugger::Assert(!key1.empty(), "Video.Create key1 is null");
    Debugger::Assert(pID.has_value(), "Video.Create pID is null");
    const std::vector<std::string> placements = pID.value_or(std::vector<std::string>{});
    auto video = Invoke<Video>(Factories().videos, stype, key1, placements);
    if (!video) {
        Debugger::Assert(false, "Video.Create Fail : UnknownType " + stype);
        return nullptr;
    }
    video->admanagerCallback = {};
    // Set after the factory has run, so the key replaces whatever zoneId the factory gave.
    video->zoneId = key1;
    Debugger::Verbose(stype + ":" + key1 + "] Video.Create Done");
    return video;
}

void Video::RegisterClosedCallbackSafeResolver(std::function<void(Result)> callback, Result result,
                                               float delay) {
    AdManagerVideoClosedCallbackSafeResolver::SetCallback(std::move(callback), result, delay);
}

}  // namespace platform::promotion
